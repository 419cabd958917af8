#include "shell/fitted_text.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

namespace shell {
namespace {

class TextFitter : public QObject {
 public:
  TextFitter(QLabel& label, double smallest) : QObject(&label), label_(label), wanted_(label.font()), smallest_(smallest) {
    label.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &label_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::FontChange:
        if (!applying_) wanted_ = label_.font();  // the code's own choice
        break;
      // Before every paint: the text may have changed since the last one.
      case QEvent::Paint:
      case QEvent::Resize:
        fit();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void fit() {
    if (wanted_.pointSizeF() <= 0) return;
    const int room = label_.contentsRect().width() - 2 * label_.margin() - std::max(0, label_.indent());
    const QString text = label_.text();
    auto fits = [&](const QFont& font) { return QFontMetrics(font).horizontalAdvance(text) <= room; };
    QFont font = wanted_;
    const double smallest = wanted_.pointSizeF() * smallest_;
    while (!fits(font) && font.pointSizeF() - 0.5 >= smallest) font.setPointSizeF(font.pointSizeF() - 0.5);
    const bool wrap = !fits(font);
    if (font == label_.font() && wrap == label_.wordWrap()) return;
    applying_ = true;
    label_.setFont(font);
    label_.setWordWrap(wrap);
    applying_ = false;
  }

  QLabel& label_;
  QFont wanted_;
  double smallest_;
  bool applying_ = false;
};

}  // namespace

void fitTextToWidth(QLabel* label, double smallest) {
  if (label != nullptr) new TextFitter(*label, smallest);
}

}  // namespace shell
