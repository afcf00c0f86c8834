#pragma once

#include <QString>
#include <QStringList>

// The class-data-sharing archive the build dumps beside the backend's jars ("vorn-backend.jsa"): the
// VM maps the classes it holds instead of loading each. The VM takes an archive only with the class
// path and the VM it was dumped with, and one it refuses costs every shared class, the JDK's own
// default archive's included. So the archive is offered only when it is younger than every jar of
// the class path and than the VM library; a missing or stale archive leaves the VM's default.
namespace SharedClassArchive
{
inline constexpr const char *fileName = "vorn-backend.jsa";

// The VM option that maps the archive, or empty when it is missing or older than what it was dumped
// from (a file's installation counts as a change, so a JDK update makes the archive stale too).
QString option(const QString &archivePath, const QStringList &dumpedFrom);
} // namespace SharedClassArchive
