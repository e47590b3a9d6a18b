// The one source of every link-wall module (see qs_add_link_wall in the top
// CMakeLists.txt): the module's content is the whole library it checks.
