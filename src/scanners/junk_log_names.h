#pragma once
// Which files of a log folder may go without harm: rotated and archived logs
// only. A live log is still being written (removing it frees nothing while
// its writer holds it open, and loses what comes next), the login records
// feed `last`, `lastb` and the login accounting, and the active journal
// belongs to the journal daemon; none of them is ever offered.
#include <string_view>

namespace scanners {

// True for the name of a rotated or archived log: "<log>.N" with N of one to
// three digits, a compressed "<log>[.N].gz|.xz|.bz2|.zst", "<log>[.N].old",
// an archived journal file "<name>@<seqnum>.journal" or "<name>.journal~".
// False for a longer number (a database's numbered files such as
// "mysql-bin.000042"), also compressed, and for a login record (wtmp, btmp,
// lastlog, faillog) or a core dump ("core.N") in any of those forms.
bool isArchivedLogName(std::string_view name);

}  // namespace scanners
