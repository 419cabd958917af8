#include "pages_support/cut_texts.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTextDocument>

namespace pagetest {
namespace {

// The part of `widget` (in its own coordinates) that its ancestors up to
// `root` leave visible.
QRect visiblePart(const QWidget& widget, const QWidget& root) {
  QRect part = widget.rect();
  QPoint offset;
  for (const QWidget* w = &widget; w != nullptr && w != &root; w = w->parentWidget()) {
    offset += w->pos();
    const QWidget* parent = w->parentWidget();
    if (parent == nullptr) break;
    part &= parent->rect().translated(-offset);
  }
  return part;
}

std::string describe(const QWidget& widget, const QString& text, int needed, int room, const char* what) {
  return std::string(widget.metaObject()->className()) + " \"" + text.toStdString() + "\": " + what + " " +
         std::to_string(needed) + " > " + std::to_string(room);
}

void checkLabel(const QLabel& label, const QWidget& root, std::vector<std::string>& cut) {
  QString text = label.text();
  if (text.isEmpty()) return;
  if (label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
    QTextDocument document;
    document.setHtml(text);
    text = document.toPlainText();
  }
  QRect room = label.contentsRect().intersected(visiblePart(label, root));
  const int inset = label.margin() + std::max(0, label.indent());
  room.adjust(inset, label.margin(), -inset, -label.margin());
  const QFontMetrics metrics(label.font());
  if (label.wordWrap()) {
    const QRect needed = metrics.boundingRect(QRect(0, 0, label.contentsRect().width() - 2 * inset, 100000),
                                              Qt::TextWordWrap | static_cast<int>(label.alignment()), text);
    if (needed.height() > room.height()) cut.push_back(describe(label, text, needed.height(), room.height(), "height"));
    if (needed.width() > room.width()) cut.push_back(describe(label, text, needed.width(), room.width(), "width"));
    return;
  }
  int widest = 0;
  for (const QString& line : text.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  if (widest > room.width()) cut.push_back(describe(label, text, widest, room.width(), "width"));
  const int tall = metrics.height() * static_cast<int>(text.count(u'\n') + 1);
  if (tall > room.height() + metrics.descent()) cut.push_back(describe(label, text, tall, room.height(), "height"));
}

void checkButton(const QAbstractButton& button, const QWidget& root, std::vector<std::string>& cut) {
  QString text = button.text();
  if (text.isEmpty()) return;
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = text;
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  QRect room = button.rect();
  if (qobject_cast<const QPushButton*>(&button) != nullptr) {
    room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    if (!button.icon().isNull()) room.setWidth(room.width() - button.iconSize().width() - 4);
    if (static_cast<const QPushButton&>(button).menu() != nullptr)
      room.setWidth(room.width() - button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button));
  } else if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
    room = button.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &button);
  } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
    room = button.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &button);
  }
  room &= visiblePart(button, root);
  const int needed = QFontMetrics(button.font()).horizontalAdvance(text);
  if (needed > room.width()) cut.push_back(describe(button, text, needed, room.width(), "width"));
}

}  // namespace

std::vector<std::string> cutTexts(const QWidget& root) {
  std::vector<std::string> cut;
  for (const QLabel* label : root.findChildren<QLabel*>())
    if (label->isVisibleTo(&root) && label->isVisible()) checkLabel(*label, root, cut);
  for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
    if (button->isVisibleTo(&root) && button->isVisible()) checkButton(*button, root, cut);
  return cut;
}

}  // namespace pagetest
