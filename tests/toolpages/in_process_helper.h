#pragma once
// A relay script that runs the root helper tool's own file operations in
// the test process (helper::Helper without a socket): deletes, shreds and
// moves really happen on the fixture tree, and the helper's reports go back
// through the scripted connection, as the real relay forwards them.
#include "support/cleaning/scripted_relay.h"

namespace toolpagestest {

testsupport::ScriptedRelay::Script helperInProcess();

}  // namespace toolpagestest
