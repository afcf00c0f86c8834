/*
 * Turns a loaded text's other line breaks into line feeds while recording where each one was and
 * how it was written. It keeps that record aligned with the held text through edits and restores
 * the written form for a stretch or for a statement's quoted components. breaks_ stays sorted by
 * held position because load appends in order and applyEdit only erases entries and shifts the
 * rest by one amount. The binary search in firstFrom relies on that order.
 */
#include "editor/WrittenLineBreaks.h"

#include <algorithm>

QString WrittenLineBreaks::load(const QString &written)
{
    breaks_.clear();
    const auto breaksLine = [](char16_t c) {
        return c == u'\r' || c == QChar::ParagraphSeparator || c == 0xfdd0 || c == 0xfdd1;
    };
    const char16_t *characters = reinterpret_cast<const char16_t *>(written.utf16());
    const qsizetype size = written.size();
    // A plain line feed is not searched for, because it passes through in the copied stretches and
    // needs no record. A text with no other breaks comes back unchanged with nothing remembered.
    qsizetype next = std::find_if(characters, characters + size, breaksLine) - characters;
    if (next == size)
        return written;
    QString held;
    held.reserve(size);
    qsizetype copied = 0;
    while (next < size) {
        held.append(QStringView(characters + copied, next - copied));
        const char16_t c = characters[next];
        // For "a\r\nb" the CR at 1 pairs with the LF. The held text becomes "a\nb" with a break
        // {1, CR, LF}, and copying resumes at 3, past both characters.
        const bool pair = c == u'\r' && next + 1 < size && characters[next + 1] == u'\n';
        breaks_.push_back({held.size(), c, pair ? u'\n' : char16_t(0)});
        held.append(u'\n');
        copied = next + (pair ? 2 : 1);
        next = std::find_if(characters + copied, characters + size, breaksLine) - characters;
    }
    held.append(QStringView(characters + copied, size - copied));
    return held;
}

std::vector<WrittenLineBreaks::Break>::const_iterator WrittenLineBreaks::firstFrom(qint64 position) const
{
    return std::lower_bound(breaks_.cbegin(), breaks_.cend(), position,
                            [](const Break &b, qint64 p) { return b.position < p; });
}

void WrittenLineBreaks::applyEdit(qint64 position, qint64 replaced, qint64 inserted)
{
    if (breaks_.empty())
        return;
    // Breaks at held positions in [position, position + replaced) are erased, and later ones shift
    // by inserted - replaced. With breaks at 5 and 12, replacing 4 characters at 3 with 1 drops
    // the break at 5 and moves 12 to 9. A pure insert at a break's own position moves that break
    // too.
    const auto begin = breaks_.begin() + (firstFrom(position) - breaks_.cbegin());
    const auto end = breaks_.begin() + (firstFrom(position + replaced) - breaks_.cbegin());
    const auto moved = breaks_.erase(begin, end);
    for (auto it = moved; it != breaks_.end(); ++it)
        it->position += inserted - replaced;
}

QString WrittenLineBreaks::written(const QString &held, qint64 location) const
{
    auto it = firstFrom(location);
    if (it == breaks_.cend() || it->position >= location + held.size())
        return held;
    QString text;
    text.reserve(held.size() + 16);
    qsizetype copied = 0;
    for (; it != breaks_.cend() && it->position < location + held.size(); ++it) {
        // The held character at each break's position is its line feed. It is swapped for the
        // written characters and skipped by setting copied one past it.
        const qsizetype at = it->position - location;
        text.append(QStringView(held).mid(copied, at - copied));
        text.append(QChar(it->first));
        if (it->second)
            text.append(QChar(it->second));
        copied = at + 1;
    }
    text.append(QStringView(held).mid(copied));
    return text;
}

bool WrittenLineBreaks::holdsBreakIn(qint64 location, qint64 length) const
{
    const auto it = firstFrom(location);
    return it != breaks_.cend() && it->position < location + length;
}

SQLParserComponentList WrittenLineBreaks::componentsAsWritten(const SQLParserComponentList &components,
                                                              qint64 location) const
{
    if (breaks_.empty())
        return components;
    SQLParserComponentList written;
    written.reserve(components.size());
    // Components are taken as laid end to end from location in the held text, so each one starts
    // where the sizes of those before it end.
    qint64 position = location;
    for (const SQLParserComponentPtr &component : components) {
        const quint64 type = component->parserComponentType();
        const qint64 size = component->string().size();
        const bool quoted =
            type == SQLParserComponent::Literal || type == SQLParserComponent::QuotedIdentifier;
        if (quoted && holdsBreakIn(position, size))
            written.append(
                SQLParserComponent::componentWithType(type, this->written(component->string(), position)));
        else
            written.append(component);
        position += size;
    }
    return written;
}
