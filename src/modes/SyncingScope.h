// Sets a mode's echo guard `FSyncing` (see ModeBase.h) for a scope and clears it
// when the scope ends, also when it ends by an error.
#pragma once

#include <QtGlobal>

class TSyncingScope
{
public:
    explicit TSyncingScope(bool &flag) : FFlag(flag) { FFlag = true; }
    ~TSyncingScope() { FFlag = false; }
    Q_DISABLE_COPY_MOVE(TSyncingScope)

private:
    bool &FFlag;
};
