#include "pages/modules/duplicate/empty_note.h"

#include <QLabel>

#include "pages/modules/duplicate/duplicate_page_logic.h"
#include "settings/ui_info.h"
#include "settings/widgets/ui_util.h"

namespace pages::duplicate {

QLabel* makeEmptyNote(QWidget* parent, Qt::Alignment alignment) {
  auto* note = new QLabel(parent);
  note->setObjectName("emptyNote");
  note->setWordWrap(true);
  note->setTextFormat(Qt::PlainText);
  note->setAlignment(alignment);
  note->hide();
  return note;
}

void showEmptyNote(QLabel* note, int64_t moduleIndex, bool empty) {
  if (empty) {
    note->setText(QString::fromStdString(moduleEmptyNote(moduleIndex)));
    settings::UIUtil::setTextAttribute(note, settings::UIInfo::nsMyUI("module_header_font"), note->alignment());
  }
  note->setVisible(empty);
}

}  // namespace pages::duplicate
