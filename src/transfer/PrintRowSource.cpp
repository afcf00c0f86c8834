/*
 * Gives print views their rows. A script line becomes a one-column row with its colour runs. A
 * result set row is fetched by index, and any cell that is not text or a character LOB becomes a
 * cell without a value.
 */
#include "transfer/PrintRowSource.h"

std::optional<PrintRowSource::Row> ScriptRowSource::row(qint64 index)
{
    if (index < 0 || index >= lines_.size())
        return std::nullopt;
    return Row{lines_.at(index).text};
}

QList<PrintColourRun> ScriptRowSource::colours(qint64 index) const
{
    return index >= 0 && index < lines_.size() ? lines_.at(index).runs : QList<PrintColourRun>();
}

ResultsetRowSource::ResultsetRowSource(VornResultsetPtr resultset)
    : resultset_(std::move(resultset)), columns_(resultset_ ? resultset_->columnNames() : QStringList())
{
    for (const QString &column : columns_)
        numberColumns_ << (resultset_->primaryColumnTypeForColumn(column) == QLatin1String("N"));
}

std::optional<PrintRowSource::Row> ResultsetRowSource::row(qint64 index)
{
    // Result set rows are numbered from 1 as qint32, so index 0 asks for row 1, and an index at or
    // past the qint32 maximum has no row.
    if (!resultset_ || index < 0 || index >= std::numeric_limits<qint32>::max())
        return std::nullopt;
    const auto number = qint32(index + 1);
    // preload is called only while the set is not fully loaded and holds fewer rows than the one
    // asked for; getRow still decides whether that row exists.
    if (!resultset_->fullyLoaded() && resultset_->rowCount() < number)
        resultset_->preload();
    const std::optional<VornRow> fetched = resultset_->getRow(number);
    if (!fetched)
        return std::nullopt;
    Row row;
    row.reserve(columns_.size());
    for (qsizetype column = 0; column < columns_.size(); ++column) {
        const VornCell cell = fetched->cell(int(column));
        if (cell.kind == VornCell::Kind::Text || cell.kind == VornCell::Kind::CharacterLob)
            row << cell.string();
        else
            row << std::nullopt;
    }
    return row;
}
