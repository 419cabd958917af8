#pragma once
// UIUtil applies theme style records (MyUI) to Qt controls and shows the two
// standard alerts. Never instantiated; keeps no state; call on the GUI thread.
//
// Texts passed in are shown as given: callers translate them first. The
// alerts translate their own button titles through model::LanguageBundle.
// A font the system lacks falls back to the default family (logged once).
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <QColor>
#include <QFont>
#include <QString>
#include <Qt>

#include "settings/my_ui.h"

class QAbstractButton;
class QAction;
class QLabel;
class QMessageBox;

namespace settings {

// A text with the font and colour it is drawn in (chart centre texts).
struct StyledText {
  QString text;
  QFont font;
  QColor color;
};

class UIUtil {
 public:
  UIUtil() = delete;

  static QFont font(const MyUI& myui);
  static QColor textColor(const MyUI& myui);
  static QColor backgroundColor(const MyUI& myui);
  // UIInfo::nsColor(key) as a QColor.
  static QColor themeColor(std::string_view key);

  // Title, font and text colour; the background only when balpha > 0, which
  // also makes the button paint its whole face in that colour.
  static void setBtnAttribute(QAbstractButton* btn, const QString& title, const MyUI& myui);
  // Title, font and text colour of a menu item (menus draw their own colours).
  static void setMenuAttribute(QAction* menu, const QString& title, const MyUI& myui);

  // Sets the label's text, then its colour and font; the alignment stays.
  static void setTextAttribute(QLabel* txt, const QString& title, const MyUI& myui);
  // Colour and font for the label's current text.
  static void setTextAttribute(QLabel* txt, const MyUI& myui);
  static void setTextAttribute(QLabel* txt, const MyUI& myui, Qt::Alignment fontStyle);
  // Tail indent as in a paragraph style: <= 0 keeps the text that far from
  // the trailing edge, > 0 limits the text to that width from the leading edge.
  static void setTextAttribute(QLabel* txt, const MyUI& myui, Qt::Alignment fontStyle, int tailIndent);
  // The string is not used: the same as setTextAttribute(txt, myui).
  static void setTextAttribute(QLabel* txt, const MyUI& myui, const QString& fontStyle);
  // The record's colour and font over the whole text, then `fontColor` over
  // the UTF-16 range (location, length), clipped to the text. Leaves the
  // label showing rich text.
  static void setTextAttribute(QLabel* txt, const MyUI& myui, const QColor& fontColor,
                               std::pair<int, int> fontColorRange);

  // The confirmation alert: "Confirm" and "Cancel"; true for "Confirm".
  // Any other way of closing it counts as "Cancel".
  static bool dialogOKCancel(const QString& question, const QString& text);
  // The alert dialogOKCancel runs, not yet shown.
  static std::unique_ptr<QMessageBox> makeOKCancelAlert(const QString& question, const QString& text);
  // "ERROR" / "This category is empty!" with an OK button.
  static void showEmptyInfoModule();
  static std::unique_ptr<QMessageBox> makeEmptyInfoAlert();

  // Chart texts: `stringColor` in builds whose bundle identifier contains
  // "Keldrove" (or that have none), black in every other build.
  static StyledText setAttributedString(const QString& string, const std::string& style, double size,
                                        const QColor& stringColor = Qt::white);
};

// The fixed fonts of the graph legends.
struct ChartFonts {
  ChartFonts() = delete;
  static QFont barChartLegendNameFont();      // bold system font, 11 pt
  static QFont barChartLegendSizeTextFont();  // system font, 11 pt
  static QFont pieChartLegendFont();          // system font, 9 pt
};

}  // namespace settings
