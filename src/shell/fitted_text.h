#pragma once
// Keeps a label's text whole where the room is short: when the text does not
// fit the label's width in the font the code gave it, the label is drawn in
// that font made smaller, down to `smallest` of its size; when even that is
// too wide, the label wraps its text in the font's size at that floor. A text
// that fits again (another language, a wider window) gets the whole font back
// on one line. The helper is the label's child; main thread.
class QLabel;

namespace shell {

void fitTextToWidth(QLabel* label, double smallest = 0.75);

}  // namespace shell
