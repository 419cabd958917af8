#pragma once
// The note a Duplicate or Similar page shows in place of its results while
// its module holds no group: there is nothing to show, and why when the scan
// could not read a folder (moduleEmptyNote). GUI thread only.
#include <cstdint>

#include <Qt>

class QLabel;
class QWidget;

namespace pages::duplicate {

// A hidden, word-wrapped plain-text label named "emptyNote", aligned so.
QLabel* makeEmptyNote(QWidget* parent, Qt::Alignment alignment);
// Shows the module's note, in the header font, while `empty`; hides it otherwise.
void showEmptyNote(QLabel* note, int64_t moduleIndex, bool empty);

}  // namespace pages::duplicate
