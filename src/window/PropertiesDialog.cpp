/*
 * Builds the property sheet of one item as rows of caption and value in a form layout, with a
 * Close button below it in a vertical layout. The constructor adds the rows in a fixed order and
 * leaves out the link target, size and modified rows when they do not apply. AddRow names each
 * value label "lbl" plus its field, and Value finds the label again by that name with findChild.
 * The dialog deletes itself once it is closed.
 */
#include "PropertiesDialog.h"

#include "translation/translation.h"
#include "widgets/Formatting.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// For example, the field "Size" gives "lblSize"; AddRow and Value both build the name here, so the
// two always match.
QString ObjectName(QStringView field)
{
    return QStringLiteral("lbl") + field.toString();
}

} // namespace

TPropertiesDialog::TPropertiesDialog(const qs::platform::ItemProperties &item, qint64 folderSize,
                                     QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgProperties"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(FormatText(Translate(u"%s Properties"), {item.Name}));

    auto *layout = new QVBoxLayout(this);
    // The form has to be the first item of the vertical layout and be added before any row,
    // because AddRow fetches it with itemAt(0) and casts it.
    layout->addLayout(new QFormLayout);
    AddRow(TranslateLater(u"Name:"), u"Name", item.Name);
    AddRow(TranslateLater(u"Location:"), u"Location", item.Location);
    // An empty Kind falls back to the MIME type.
    AddRow(TranslateLater(u"Kind:"), u"Kind", item.Kind.isEmpty() ? item.MimeType : item.Kind);
    if (item.IsLink)
        AddRow(TranslateLater(u"Link target:"), u"LinkTarget", item.LinkTarget);
    // A folder shows the total that the scan counted; a negative value, such as -1 for an unknown
    // folder total, leaves the Size row out.
    const qint64 size = item.IsFolder ? folderSize : item.Size;
    if (size >= 0)
        AddRow(TranslateLater(u"Size:"), u"Size",
               FormatText(Translate(u"%s (%s bytes)"), {FormatBytes(size), QString::number(size)}));
    if (item.Modified.isValid())
        AddRow(TranslateLater(u"Modified:"), u"Modified",
               item.Modified.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    AddRow(TranslateLater(u"Owner:"), u"Owner", item.Owner + u':' + item.Group);
    AddRow(TranslateLater(u"Permissions:"), u"Permissions",
           item.Permissions + QStringLiteral(" (%1)").arg(item.Mode, 4, 8, QLatin1Char('0')));

    auto *buttons = new QDialogButtonBox(this);
    // With the reject role the button ends the dialog through reject, the same way the Escape key
    // does.
    QPushButton *close = buttons->addButton(Translate(u"Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The caption arrives untranslated and is passed through Translate only here, once for each row.
void TPropertiesDialog::AddRow(const char16_t *caption, QStringView field, const QString &value)
{
    auto *form = static_cast<QFormLayout *>(layout()->itemAt(0)->layout());
    auto *label = new QLabel(value, this);
    label->setObjectName(ObjectName(field));
    // Paths and names can be copied from the sheet.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Plain text, so a file name that holds markup characters is shown as written.
    label->setTextFormat(Qt::PlainText);
    form->addRow(Translate(caption), label);
}

QLabel *TPropertiesDialog::Value(QStringView field) const
{
    // Returns null for a field whose row was never added, for example "Size" when the size was
    // negative.
    return findChild<QLabel *>(ObjectName(field));
}
