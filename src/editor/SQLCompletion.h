#pragma once

#include "editor/SQLCompletionSource.h"
#include "sql/SQLInterpreterComponent.h"
#include "sql/TextRange.h"

#include <QStringList>

class SQLCompletionMemo;
class SQLEditorTextStorage;

// Answers two questions about the statement around a text index: which words may be typed there
// (keywords chosen by the clause, or names from the completion source) with the stretch a chosen word
// replaces, and whether a condition dropped there joins the statement with "WHERE" or "AND". The
// interpreter types an injected marker that stands for the word about to be typed. Only the statement
// around the index is read, so a long script costs no more; a memo, where given, keeps its
// interpretation, and the name completed, for the next question.
class SQLCompletion
{
public:
    // source may be null: then only keywords are offered. memo may be null: then every question
    // interprets its statement.
    SQLCompletion(const SQLEditorTextStorage &storage, SQLCompletionSource *source,
                  SQLCompletionMemo *memo = nullptr);

    static const QStringList statementKeywords;
    static const QStringList aliasFollowers;
    static const QStringList joinWords;
    static const QStringList objectKinds;
    static const QStringList conditionWords;
    static const QStringList aggregateWords;

    // Inside a comment or a literal nothing is offered: a comment is no place for a word, and no
    // suggestion starts with a literal's quote or digit. One component tells, without reading the
    // statement.
    static bool offersNothingAt(const SQLEditorTextStorage &storage, qint64 location);
    // extendedRange receives the stretch the chosen word replaces.
    QStringList autoCompleteItemsAtLocation(qint64 location, TextRange *extendedRange = nullptr) const;
    // foundComponent receives the component completed (null when none), inComponentLocation the
    // location's offset into it.
    QStringList wordSuggestionsAtLocation(qint64 location,
                                          SQLInterpreterComponentPtr *foundComponent = nullptr,
                                          qint64 *inComponentLocation = nullptr) const;
    // "WHERE", "AND" or a null string.
    QString combinerForInsertedTermAt(qint64 location) const;

private:
    QStringList suggestionsForComponent(const SQLInterpreterComponentList &statement,
                                        const SQLInterpreterComponentPtr &component) const;
    QStringList columnSuggestions(const SQLInterpreterComponentList &statement,
                                  const SQLInterpreterComponentPtr &component) const;

    const SQLEditorTextStorage &storage_;
    SQLCompletionSource *source_;
    SQLCompletionMemo *memo_;
};
