#include "settings/widgets/ui_util.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>

#include "platform/gui/color.h"
#include "platform/gui/fonts.h"
#include "platform/resources/bundle.h"
#include "settings/ui_info.h"
#include "settings/widgets/localized_text.h"

namespace settings {
namespace {

// Buttons and menu items read "&" as a shortcut marker; titles show as given.
QString literalTitle(const QString& title) { return QString(title).replace(u'&', QStringLiteral("&&")); }

using settings::L;

// The theme colours a control while it can be used; a disabled one keeps the
// desktop theme's disabled colour, so it looks disabled.
void setForeground(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Active, role, color);
  palette.setColor(QPalette::Inactive, role, color);
  palette.setColor(QPalette::Disabled, role, QApplication::palette(widget).color(QPalette::Disabled, role));
  widget->setPalette(palette);
}

void applyTextStyle(QLabel* txt, const MyUI& myui) {
  setForeground(txt, QPalette::WindowText, UIUtil::textColor(myui));
  txt->setFont(UIUtil::font(myui));
}

void setHorizontalAlignment(QLabel* txt, Qt::Alignment alignment) {
  txt->setAlignment((txt->alignment() & Qt::AlignVertical_Mask) | (alignment & Qt::AlignHorizontal_Mask));
}

}  // namespace

QFont UIUtil::font(const MyUI& myui) { return platform::gui::fontNamed(myui.name, myui.size); }
QColor UIUtil::textColor(const MyUI& myui) { return platform::gui::toQColor(myui.textColor()); }
QColor UIUtil::backgroundColor(const MyUI& myui) { return platform::gui::toQColor(myui.backgroundColor()); }
QColor UIUtil::themeColor(std::string_view key) { return platform::gui::toQColor(UIInfo::nsColor(key)); }

void UIUtil::setBtnAttribute(QAbstractButton* btn, const QString& title, const MyUI& myui) {
  btn->setText(literalTitle(title));
  btn->setFont(font(myui));
  setForeground(btn, QPalette::ButtonText, textColor(myui));
  if (myui.balpha > 0) {
    setForeground(btn, QPalette::Button, backgroundColor(myui));
    btn->setAutoFillBackground(true);
  }
}

void UIUtil::setMenuAttribute(QAction* menu, const QString& title, const MyUI& myui) {
  menu->setText(literalTitle(title));
  menu->setFont(font(myui));
}

void UIUtil::setTextAttribute(QLabel* txt, const QString& title, const MyUI& myui) {
  txt->setText(title);
  applyTextStyle(txt, myui);
}

void UIUtil::setTextAttribute(QLabel* txt, const MyUI& myui) { applyTextStyle(txt, myui); }

void UIUtil::setTextAttribute(QLabel* txt, const MyUI& myui, Qt::Alignment fontStyle) {
  applyTextStyle(txt, myui);
  setHorizontalAlignment(txt, fontStyle);
}

void UIUtil::setTextAttribute(QLabel* txt, const MyUI& myui, Qt::Alignment fontStyle, int tailIndent) {
  setTextAttribute(txt, myui, fontStyle);
  QMargins margins = txt->contentsMargins();
  if (tailIndent <= 0) {
    margins.setRight(-tailIndent);
  } else {
    txt->setMaximumWidth(margins.left() + tailIndent);
  }
  txt->setContentsMargins(margins);
}

void UIUtil::setTextAttribute(QLabel* txt, const MyUI& myui, const QString& /*fontStyle*/) {
  applyTextStyle(txt, myui);
}

void UIUtil::setTextAttribute(QLabel* txt, const MyUI& myui, const QColor& fontColor,
                              std::pair<int, int> fontColorRange) {
  applyTextStyle(txt, myui);
  const QString plain = txt->text();
  const qsizetype begin = std::clamp<qsizetype>(fontColorRange.first, 0, plain.size());
  const qsizetype end = std::clamp<qsizetype>(begin + std::max(fontColorRange.second, 0), begin, plain.size());
  QString html = plain.left(begin).toHtmlEscaped();
  html += QStringLiteral("<span style=\"color:%1\">").arg(fontColor.name(QColor::HexArgb));
  html += plain.mid(begin, end - begin).toHtmlEscaped() + QStringLiteral("</span>");
  html += plain.mid(end).toHtmlEscaped();
  txt->setTextFormat(Qt::RichText);
  txt->setText(html);
}

std::unique_ptr<QMessageBox> UIUtil::makeOKCancelAlert(const QString& question, const QString& text) {
  auto alert = std::make_unique<QMessageBox>(QApplication::activeWindow());
  alert->setIcon(QMessageBox::Warning);
  alert->setText(question);
  alert->setInformativeText(text);
  alert->addButton(L("Confirm"), QMessageBox::AcceptRole);
  alert->addButton(L("Cancel"), QMessageBox::RejectRole);
  return alert;
}

bool UIUtil::dialogOKCancel(const QString& question, const QString& text) {
  auto alert = makeOKCancelAlert(question, text);
  QAbstractButton* confirm = alert->buttons().value(0);
  alert->exec();
  return confirm != nullptr && alert->clickedButton() == confirm;
}

std::unique_ptr<QMessageBox> UIUtil::makeEmptyInfoAlert() {
  auto alert = std::make_unique<QMessageBox>(QApplication::activeWindow());
  alert->setIcon(QMessageBox::Warning);
  alert->setText(L("ERROR"));
  alert->setInformativeText(L("This category is empty!"));
  alert->addButton(L("OK"), QMessageBox::AcceptRole);
  return alert;
}

void UIUtil::showEmptyInfoModule() { makeEmptyInfoAlert()->exec(); }

StyledText UIUtil::setAttributedString(const QString& string, const std::string& style, double size,
                                       const QColor& stringColor) {
  auto identifier = platform::Bundle::main().infoString("CFBundleIdentifier");
  bool ownColour = !identifier || identifier->find("Keldrove") != std::string::npos;
  return {string, platform::gui::fontNamed(style, size), ownColour ? stringColor : QColor(Qt::black)};
}

QFont ChartFonts::barChartLegendNameFont() { return platform::gui::systemFont(11, true); }
QFont ChartFonts::barChartLegendSizeTextFont() { return platform::gui::systemFont(11); }
QFont ChartFonts::pieChartLegendFont() { return platform::gui::systemFont(9); }

}  // namespace settings
