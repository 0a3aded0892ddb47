#pragma once

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class HttpCancelToken;
struct EInvoiceOcrResult;
struct ResponseBean;

// The utility service (HttpController::utilHost): invoice recognition and
// picture cut-out.
namespace ApisUtil {

// Larger cut-out answers are dropped, as every picture from outside is.
inline constexpr qint64 kMaxCutoutBytes = 20LL * 1024 * 1024;
inline constexpr int kCutoutTimeoutMs = 60000;

// Reads an invoice from recognised text lines, or from the file itself when
// there are none ("pdf" for a ".pdf" name in any letter case, else
// "image"). None without path and lines, when nothing of the invoice was
// read, and on a refusal (whose message is shown as a long toast).
QCoro::Task<std::optional<EInvoiceOcrResult>> ocrInvoiceInfo(std::shared_ptr<HttpCancelToken> cancelToken,
                                                             QString filePath, QStringList texts);

// Sends the picture to the cut-out service; "ok" carries the path of the
// cut-out picture in a new ".webp" cache file, "error" says what failed.
// Never throws, never shows anything.
QCoro::Task<ResponseBean> imageCutout(QString filePath);

// The content type the cut-out service is told for a file name.
QString cutoutContentType(const QString &fileName);

} // namespace ApisUtil
