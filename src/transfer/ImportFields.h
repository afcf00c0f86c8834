#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The fields of one source row in one text, each a stretch of it or no value (NULL). A reader fills the
// same fields row after row: a million rows are read without a string per field or a list per row, as
// the text and the stretches keep their room.
class ImportFields
{
public:
    // No fields; the room stays.
    void clear()
    {
        text_.resize(0);
        spans_.clear();
    }
    // The text the next field's characters are appended to; endField ends the field.
    QString &text() { return text_; }
    // Ends the field made of the characters appended since the last one ended.
    void endField(bool null)
    {
        const qsizetype from = spans_.empty() ? 0 : spans_.back().from + spans_.back().length;
        spans_.push_back({from, text_.size() - from, null});
    }
    // Appends a field as it is, NULL where the text is null.
    void append(const QString &field)
    {
        text_.append(field);
        endField(field.isNull());
    }
    // Keeps the first count fields.
    void truncate(qsizetype count);

    qsizetype size() const { return qsizetype(spans_.size()); }
    bool isEmpty() const { return spans_.empty(); }
    // The field's characters, valid until the fields change: a null view for NULL and past the last
    // field, an empty one that is not null for an empty text.
    QStringView at(qsizetype index) const
    {
        if (index < 0 || index >= size() || spans_[size_t(index)].null)
            return {};
        const Span &span = spans_[size_t(index)];
        return span.length == 0 ? QStringView(u"") : QStringView(text_).sliced(span.from, span.length);
    }
    // The field as a string of its own (a null one for NULL), as QStringList::value gives it.
    QString value(qsizetype index) const;
    QStringList toList() const;

private:
    struct Span {
        qsizetype from;
        qsizetype length;
        bool null;
    };

    QString text_;
    std::vector<Span> spans_;
};
