# Hardening of the optimised builds, the flags Debian's dpkg-buildflags gives a
# package: checked variants of the C library's string and memory calls where
# the compiler knows the buffer's size (_FORTIFY_SOURCE, which needs the
# optimiser), a stack protector in every function with a local array or a local
# whose address is taken, and relocations that are bound at start and then made
# read-only (full RELRO). Sanitizer and fuzz builds go without: they check more
# than this themselves, and the checked calls would hide accesses from them.
if(NOT QS_SANITIZE AND NOT QS_FUZZ)
    add_compile_options(-fstack-protector-strong)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    add_link_options(-Wl,-z,relro,-z,now)
endif()
