#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Workbook packages (zip archives) unpacked and updated in process. Entry names that would leave the
// target folder (a ".." step, an absolute path, a drive letter) are refused, so a hostile package
// cannot write outside the folder it is unpacked into. No entry unpacks to more than maxExpansion times
// its compressed size (or minimumLimit, for small parts) nor to more than absoluteLimit bytes, and the
// parts unpacked from one package share one total limit of the same measure, taken on the package's size;
// so a small hostile package cannot fill the disk, however many parts it has: unpacking stops there with
// "The workbook is too large or damaged".
namespace XLSXPackage
{

constexpr qint64 maxExpansion = 100;
constexpr qint64 minimumLimit = qint64(16) << 20;
constexpr qint64 absoluteLimit = qint64(4) << 30;

// The most an entry of that compressed size may unpack to; also the most all parts unpacked from a
// package of that size may.
qint64 limitFor(qint64 compressedSize);

// Unpacks every entry of the package into the folder, which must exist. Null on success, else what
// went wrong (a damaged package, an unsafe entry name, a file that could not be written).
QString unpack(const QString &packagePath, const QString &folder);

// An open package from which single parts are unpacked into a folder, as they are found to be needed.
class Parts
{
public:
    Parts(const QString &packagePath, const QString &folder);
    ~Parts();
    Parts(const Parts &) = delete;
    Parts &operator=(const Parts &) = delete;

    // Why the package cannot be read or the last part not unpacked; null while all went well.
    QString error() const { return error_; }
    // Unpacks the part (its package-relative name) into the folder. A part the package does not hold
    // is no error: there is simply no file. False, with error() set, when it cannot be unpacked.
    bool unpack(const QString &name);
    // What the parts unpacked from now on may write in all (no bound until set), and what they wrote.
    void setBudget(qint64 bytes) { budget_ = bytes; }
    qint64 written() const { return written_; }

private:
    struct Archive;
    std::unique_ptr<Archive> archive_;
    QString folder_;
    QString error_;
    qint64 budget_ = -1;
    qint64 written_ = 0;
};

// Replaces the named entries of the package with the files of the same relative names in the folder.
// Only entries the package already holds are replaced; a missing one is an error and leaves the
// package as it was. A failure the system reported (a full disk) leaves its error number in
// systemError, when given.
QString replaceEntries(const QString &packagePath, const QString &folder, const QStringList &entryNames,
                       int *systemError = nullptr);

// Whether the entry name stays inside the folder it is unpacked into.
bool isSafeEntryName(const QString &name);

} // namespace XLSXPackage
