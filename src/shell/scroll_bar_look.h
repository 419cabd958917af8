#pragma once
// The look of every scroll bar in a window: a darker rounded thumb on a
// light track, without arrow buttons. The desktop style draws its thumb in
// the button colour, lighter than its track, so on the pages' white lists the
// track reads as the thumb, upside down; this keeps the thumb the darkest part
// of the bar. Main thread.
class QWidget;

namespace shell {

void setScrollBarLook(QWidget& window);

}  // namespace shell
