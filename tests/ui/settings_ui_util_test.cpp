#include "settings/widgets/ui_util.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "settings/qt_app.h"
#include "settings/settings_fixture.h"

namespace {

using settings::MyUI;
using settings::UIUtil;
using settingstest::FixtureBundle;
namespace plist = platform::plist;

class UIUtilTest : public ::testing::Test {
 protected:
  void SetUp() override { settingstest::ensureQtApp(); }
};

MyUI buttonStyle(double balpha) {
  MyUI r;
  r.name = "Liberation Sans";
  r.size = 16;
  r.red = r.green = r.blue = 255;
  r.bred = 13;
  r.bgreen = 148;
  r.bblue = 136;
  r.balpha = balpha;
  return r;
}

QStringList buttonTitles(const QMessageBox& box) {
  QStringList titles;
  for (QAbstractButton* b : box.buttons()) titles << b->text();
  return titles;
}

TEST_F(UIUtilTest, ButtonGetsItsBackgroundOnlyWithPositiveAlpha) {
  QPushButton plain;
  const QColor before = plain.palette().color(QPalette::Button);
  UIUtil::setBtnAttribute(&plain, "Scan", buttonStyle(0));
  EXPECT_EQ(plain.text(), "Scan");
  EXPECT_EQ(plain.font().family(), "Liberation Sans");
  EXPECT_DOUBLE_EQ(plain.font().pointSizeF(), 16);
  EXPECT_EQ(plain.palette().color(QPalette::ButtonText), QColor(255, 255, 255));
  EXPECT_EQ(plain.palette().color(QPalette::Button), before);
  EXPECT_FALSE(plain.autoFillBackground());

  QPushButton tinted;
  UIUtil::setBtnAttribute(&tinted, "Scan", buttonStyle(0.01));
  QColor background = tinted.palette().color(QPalette::Button);
  EXPECT_EQ(background.rgb(), QColor(13, 148, 136).rgb());
  EXPECT_NEAR(background.alphaF(), 0.01, 0.005);
  EXPECT_TRUE(tinted.autoFillBackground());

  UIUtil::setBtnAttribute(&tinted, "Scan & Clean", buttonStyle(1));
  EXPECT_EQ(tinted.text(), "Scan && Clean");  // shown as written, not as a shortcut
}

// The theme colours a button that can be pressed; a disabled one takes the
// desktop theme's disabled colours, so it looks disabled ("Scanning").
TEST_F(UIUtilTest, DisabledButtonKeepsTheDisabledColours) {
  QPushButton button;
  const QPalette desktop = QApplication::palette(&button);
  UIUtil::setBtnAttribute(&button, "Scanning", buttonStyle(1));
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    EXPECT_EQ(button.palette().color(group, QPalette::ButtonText), QColor(255, 255, 255)) << group;
  EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::Button).rgb(), QColor(13, 148, 136).rgb());
  for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Button})
    EXPECT_EQ(button.palette().color(QPalette::Disabled, role), desktop.color(QPalette::Disabled, role)) << role;
  button.setEnabled(false);
  EXPECT_NE(button.palette().color(button.foregroundRole()), QColor(255, 255, 255));
}

TEST_F(UIUtilTest, ColourKeyUsedAsStyleShowsArialTwelve) {
  MyUI colourOnly;
  colourOnly.red = 200;
  QPushButton button;
  UIUtil::setBtnAttribute(&button, "OK", colourOnly);
  EXPECT_DOUBLE_EQ(button.font().pointSizeF(), 12);
  EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(200, 0, 0));
  // Arial is served by its metric-compatible stand-in.
  EXPECT_EQ(QFontInfo(button.font()).family(), "Liberation Sans");
}

TEST_F(UIUtilTest, TextAttributesKeepOrSetTheText) {
  MyUI style;
  style.name = "Liberation Serif";
  style.blue = 255;

  QLabel label("Junk File");
  label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  UIUtil::setTextAttribute(&label, style);
  EXPECT_EQ(label.text(), "Junk File");
  EXPECT_EQ(label.font().family(), "Liberation Serif");
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));

  UIUtil::setTextAttribute(&label, "Clutter", style);
  EXPECT_EQ(label.text(), "Clutter");
  EXPECT_EQ(label.alignment(), Qt::AlignRight | Qt::AlignVCenter);

  UIUtil::setTextAttribute(&label, style, Qt::AlignHCenter, -12);
  EXPECT_EQ(label.alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
  EXPECT_EQ(label.contentsMargins().right(), 12);

  QLabel coloured("Scan <all>");
  UIUtil::setTextAttribute(&coloured, style, QColor(255, 0, 0), {0, 2});
  EXPECT_EQ(coloured.textFormat(), Qt::RichText);
  EXPECT_EQ(coloured.text(), "<span style=\"color:#ffff0000\">Sc</span>an &lt;all&gt;");
  QLabel clipped("ab");
  UIUtil::setTextAttribute(&clipped, style, QColor(255, 0, 0), {1, 50});
  EXPECT_EQ(clipped.text(), "a<span style=\"color:#ffff0000\">b</span>");
}

TEST_F(UIUtilTest, ConfirmationAlertIsTranslated) {
  FixtureBundle bundle({{"File Name", "Keldrove"}});
  bundle.writeStrings("ja", {{"Confirm", "確認"}, {"Cancel", "キャンセル"}});
  bundle.writeStrings("de", {{"Confirm", "Bestätigen"}, {"Cancel", "Abbrechen"}});

  auto english = UIUtil::makeOKCancelAlert("Clean now?", "2 files");
  EXPECT_EQ(buttonTitles(*english), (QStringList{"Confirm", "Cancel"}));
  EXPECT_EQ(english->text(), "Clean now?");
  EXPECT_EQ(english->informativeText(), "2 files");

  model::LanguageBundle::set(platform::Bundle::main().localizationBundle("ja"));
  EXPECT_EQ(buttonTitles(*UIUtil::makeOKCancelAlert("q", "t")), (QStringList{"確認", "キャンセル"}));
  model::LanguageBundle::set(platform::Bundle::main().localizationBundle("de"));
  EXPECT_EQ(buttonTitles(*UIUtil::makeOKCancelAlert("q", "t")), (QStringList{"Bestätigen", "Abbrechen"}));

  auto empty = UIUtil::makeEmptyInfoAlert();
  EXPECT_EQ(empty->text(), "ERROR");  // no German entry: the English wording
  EXPECT_EQ(empty->informativeText(), "This category is empty!");
  EXPECT_EQ(buttonTitles(*empty), QStringList{"OK"});
}

// Answers the next modal alert with `answer` once it is shown.
void answerAlert(const std::function<void(QMessageBox*)>& answer) {
  QTimer::singleShot(0, [answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    answer(box);
  });
}

TEST_F(UIUtilTest, OnlyTheFirstButtonConfirms) {
  answerAlert([](QMessageBox* box) { box->buttons().at(0)->click(); });
  EXPECT_TRUE(UIUtil::dialogOKCancel("Clean now?", ""));

  answerAlert([](QMessageBox* box) { box->buttons().at(1)->click(); });
  EXPECT_FALSE(UIUtil::dialogOKCancel("Clean now?", ""));

  answerAlert([](QMessageBox* box) { box->reject(); });
  EXPECT_FALSE(UIUtil::dialogOKCancel("Clean now?", ""));
}

TEST_F(UIUtilTest, ChartTextColourDependsOnTheBundleIdentifier) {
  struct Case {
    std::optional<std::string> identifier;
    QColor expected;
  };
  const QColor given(10, 20, 30);
  for (const auto& c : {Case{"com.Vorstane.Keldrove", given}, Case{"com.Vorstane.Sweepora", QColor(Qt::black)},
                        Case{std::nullopt, given}}) {
    plist::Dictionary info{{"File Name", "Keldrove"}};
    if (c.identifier) info.set("CFBundleIdentifier", *c.identifier);
    FixtureBundle bundle(info);
    auto text = UIUtil::setAttributedString("42%", "Liberation Sans", 20, given);
    EXPECT_EQ(text.text, "42%");
    EXPECT_EQ(text.color, c.expected) << c.identifier.value_or("(none)");
    EXPECT_EQ(text.font.family(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(text.font.pointSizeF(), 20);
  }
  FixtureBundle keldrove({{"File Name", "Keldrove"}, {"CFBundleIdentifier", "Keldrove"}});
  EXPECT_EQ(UIUtil::setAttributedString("x", "Liberation Sans", 9).color, QColor(Qt::white));
}

TEST_F(UIUtilTest, LegendFonts) {
  EXPECT_TRUE(settings::ChartFonts::barChartLegendNameFont().bold());
  EXPECT_DOUBLE_EQ(settings::ChartFonts::barChartLegendNameFont().pointSizeF(), 11);
  EXPECT_FALSE(settings::ChartFonts::barChartLegendSizeTextFont().bold());
  EXPECT_DOUBLE_EQ(settings::ChartFonts::pieChartLegendFont().pointSizeF(), 9);
}

}  // namespace
