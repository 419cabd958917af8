// The file outline under the pointer: the reveal button, the check box
// click, and the selection hook.
#include <QTest>

#include <gtest/gtest.h>

#include "pages/framework/detail_cell_view.h"
#include "pages/framework/detail_dd.h"
#include "pages/framework/detail_outline_view.h"
#include "pages_fixture.h"

namespace pagestest {
namespace {

class PagesOutlineView : public PagesTest {
 protected:
  PagesOutlineView() {
    dd_.reloadData(dd_.files());
    view_.setDetailDD(&dd_);
    workspace_.result = true;
    view_.resize(600, 300);
    view_.show();
  }
  QPoint centreOf(const QRect& r) const { return r.center(); }
  pages::DetailCellView::Layout layoutOfRow(int row) {
    return pages::DetailCellView::layoutOf(view_.visualRect(dd_.index(row, 0)));
  }
  pages::DetailDD dd_{{node("first.txt", 10), node("second.txt", 20)}};
  pages::DetailOutlineView view_;
};

TEST_F(PagesOutlineView, RevealShowsUnderThePointerAndAlertsWhenItFails) {
  const auto layout = layoutOfRow(1);
  QTest::mouseMove(view_.viewport(), layout.title.center());
  EXPECT_EQ(view_.cellView()->hoveredRow(), dd_.index(1, 0));
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, layout.reveal.center());
  ASSERT_EQ(workspace_.revealed, (std::vector<std::string>{"/data/second.txt"}));
  EXPECT_TRUE(dialogs_.shown.empty());

  workspace_.result = false;  // the file has gone
  model::LanguageBundle::set(platform::Bundle(std::string(SWEEPORA_SOURCE_DIR) + "/resources/fr.lproj"));
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, layout.reveal.center());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text.title, "ERROR");
  EXPECT_EQ(dialogs_.shown[0].text.message, "This file can not be opened!");
  EXPECT_EQ(dialogs_.shown[0].text.buttons, (std::vector<QString>{"OK"})) << "untranslated in every language";
  EXPECT_EQ(dialogs_.shown[0].text.icon, "AppIcon");

  // The button of a row the pointer is not over does nothing.
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, layoutOfRow(0).reveal.center());
  EXPECT_EQ(workspace_.revealed.size(), 2u);
}

TEST_F(PagesOutlineView, CheckBoxClickReportsTheRowWithoutSelectingIt) {
  std::vector<QModelIndex> clicked;
  QObject::connect(&view_, &pages::DetailOutlineView::checkBoxClicked, [&](const QModelIndex& i) { clicked.push_back(i); });
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, layoutOfRow(1).check.center());
  ASSERT_EQ(clicked.size(), 1u);
  EXPECT_EQ(clicked[0], dd_.index(1, 0));
  EXPECT_FALSE(view_.selectionModel()->isSelected(dd_.index(1, 0)));
}

TEST_F(PagesOutlineView, UserSelectionIsAnnouncedFirstCodeSelectionIsNot) {
  std::vector<std::string> announced;
  bool selectedAlready = true;
  dd_.selectDetailEvent = [&](const platform::Url& url) {
    announced.push_back(url.path());
    selectedAlready = view_.selectionModel()->isSelected(dd_.index(0, 0));
  };
  view_.selectRowInCode(dd_.index(1, 0));
  EXPECT_TRUE(announced.empty());
  QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, layoutOfRow(0).title.center());
  EXPECT_EQ(announced, (std::vector<std::string>{"/data/first.txt"}));
  EXPECT_FALSE(selectedAlready) << "told before the selection changes";
  EXPECT_TRUE(view_.selectionModel()->isSelected(dd_.index(0, 0)));
}

}  // namespace
}  // namespace pagestest
