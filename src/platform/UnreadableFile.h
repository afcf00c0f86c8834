#pragma once

#include <QString>

// A stored file that no longer reads (a hand edit, a torn disk) would be replaced by the next save
// with only what was set since. Moving it aside under a name of its own keeps it for the user to
// mend. Answers the new name, or an empty string when the file could not be moved.
QString keepUnreadableFileAside(const QString &filePath);

// Posted on the default notification centre when a file was kept aside (or could not be) by
// keepUnreadableFileAsideAndTell, with the text for the user under "message".
extern const QString unreadableFileKeptNotification;

// Keeps the file aside and tells the user, once, what it held (contents: "the query history") and
// where it went. Answers the new name, or an empty string when it could not be moved: the caller
// must then not write over it.
QString keepUnreadableFileAsideAndTell(const QString &filePath, const QString &contents);
