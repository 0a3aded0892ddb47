#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

// The AES Crypt file format, version 2: AES-256-CBC with a data key wrapped
// under a key derived from the password, and HMAC-SHA256 over the wrapped key
// and over the data. Files of any size are written and read piece by piece,
// holding a few hundred KiB at most; whole files in memory go through the
// same code.
class AesCryptFile
{
public:
    // The format's own text for the "CREATED_BY" extension.
    static constexpr const char *kCreatedBy = "PimoDesktop AesCryptFile";
    // What is read, encrypted or decrypted and handed on at a time; a whole
    // number of cipher blocks.
    static constexpr qint64 kPieceSize = qint64(256) << 10;

    // Takes bytes as they come out; throwing from it stops the work.
    using Sink = std::function<void(const char *data, qint64 size)>;

    // The complete file for `plain`; fresh vectors and data key every call.
    static QByteArray encrypt(const QByteArray &plain, const QString &password);
    // The plain bytes of a complete file. Throws FormatError for another
    // format or version, a damaged or truncated file and a wrong password.
    static QByteArray decrypt(const QByteArray &file, const QString &password);

    // Encrypts a stream: the header goes to the sink at once, the data as it
    // is written, the last block and the data's HMAC at `finish`.
    class Writer
    {
    public:
        Writer(const QString &password, Sink sink);
        ~Writer();
        Writer(const Writer &) = delete;
        Writer &operator=(const Writer &) = delete;

        void write(const char *data, qint64 size);
        void finish();

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

    // Reads a file on a seekable device. The header is read and the password
    // checked (against the wrapped key's HMAC) on construction, so that a
    // wrong file is refused before anything is decrypted. Throws FormatError.
    class Reader
    {
    public:
        Reader(QIODevice &file, const QString &password);
        ~Reader();
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;

        // The length of the plain content, from the sizes the file shows.
        quint64 plainSize() const;
        // `length` plain bytes from `offset` (fewer at the end), decrypted
        // from the blocks that hold them alone. The data's HMAC is not
        // checked: for a look at a part (an archive's directory, a header)
        // before the whole is read.
        QByteArray readAt(quint64 offset, qint64 length);
        // Decrypts the whole content in order into `sink`. The data's HMAC is
        // known only after the last piece: FormatError then when it does not
        // match, so whatever the sink made must not be used before this
        // returned.
        void readAll(const Sink &sink);

    private:
        struct State;
        std::unique_ptr<State> state_;
    };
};
