#pragma once
// Finds the texts a user cannot read whole: every visible label whose text
// is wider than the room it has (one line) or taller (wrapped lines), and
// every visible button whose title is wider than the room its style leaves
// for it. The room is the widget's contents, clipped by its ancestors up to
// `root`. Main thread.
#include <string>
#include <vector>

class QWidget;

namespace pagetest {

// One line per cut text: its class, the text, what it needs and what it has.
std::vector<std::string> cutTexts(const QWidget& root);

}  // namespace pagetest
