#pragma once

// The invoice screens: the More entry, the merchant page's invoices, the
// bill editor's invoice panel and the PDF files opened from outside.
void installInvoicePages();
