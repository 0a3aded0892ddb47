/*
 * Runs paths through the picker's extension check against a list that mixes a bare and a dotted,
 * upper-case entry.
 */
#include "platform/file_picker.h"

#include <gtest/gtest.h>

TEST(FilePickerTest, PickedFilesMustCarryAnAllowedExtension)
{
    const QStringList invoices = {QStringLiteral("pdf"), QStringLiteral(".OFD")};
    struct Case
    {
        const char *path;
        QStringList allowed;
        bool accepted;
    };
    // The last extension decides, so invoice.pdf.exe is refused, and a file named just pdf has
    // none. An empty list accepts everything.
    const Case cases[] = {
        {"/home/u/invoice.pdf", invoices, true},   {"/home/u/INVOICE.PDF", invoices, true},
        {"/home/u/e-invoice.ofd", invoices, true}, {"/home/u/invoice.pdf.exe", invoices, false},
        {"/home/u/pdf", invoices, false},          {"/home/u/notes.txt", invoices, false},
        {"/home/u/anything.bin", {}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FilePicker::hasAllowedExtension(QString::fromLatin1(c.path), c.allowed), c.accepted) << c.path;
}
