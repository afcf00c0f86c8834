#pragma once

#include "sql/TextRange.h"

#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

class SQLEditorTextStorage;

// Which blank lines a view shows end a statement, kept from one change of the text to the next: each
// answer costs a walk from the statement's start, and most keys change no blank line's role. After an
// edit the roles of the lines it cannot reach (see SQLParser::queryBreakRolesReach) are kept, moved
// with the text; the others are asked again.
class ShownQueryBreakRoles
{
public:
    // Takes in the storage's last change of the contents, up to the end of what is shown, and answers
    // where blank lines may have changed their roles (empty when nothing was scanned since, or the
    // change only made a comment longer or shorter); none when nothing was kept, or the text changed
    // otherwise.
    std::optional<TextRange> follow(SQLEditorTextStorage &storage, qint64 shownEnd);
    // Whether the blank line starting at the position ends a statement: kept, or asked and kept.
    bool ends(SQLEditorTextStorage &storage, qint64 position);
    // The kept answer while the storage's text is as when it was kept, or none.
    const bool *known(const SQLEditorTextStorage &storage, qint64 position) const;
    // Keeps only the lines answered since the last follow (those shown).
    void keepAnswered();
    void clear();

private:
    using Role = std::pair<qint64, bool>; // a blank line's position, whether it ends a statement
    static const bool *find(const std::vector<Role> &roles, qint64 position);

    quint64 scanCount_ = 0; // of the storage when the roles were right
    bool valid_ = false;
    std::vector<Role> kept_;     // by position
    std::vector<Role> answered_; // since the last follow, in the order asked
};
