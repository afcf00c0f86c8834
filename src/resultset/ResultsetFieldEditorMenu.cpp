/*
 * Adds the edit-mode items of a cell editor's context menu: the column's sequences and date or
 * time insertion. Each item, when triggered, invokes the named method on target by name, passing
 * the QAction itself; sequence items carry {sequence, column} in the "representedObject" property,
 * from which the method can read which was picked.
 */
#include "resultset/ResultsetFieldEditorMenu.h"

#include "resultset/ResultsetController.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>

namespace
{
QString text(const char *key)
{
    return QCoreApplication::translate("resultset", key);
}

void addItem(QMenu *menu, const QString &title, const char *action, QObject *target,
             const QStringList &representedObject = {})
{
    QAction *item = menu->addAction(title);
    if (!representedObject.isEmpty())
        item->setProperty("representedObject", representedObject);
    // The QPointer lets a trigger after target is destroyed do nothing; target must have an
    // invokable method of that name taking a QObject pointer.
    QObject::connect(item, &QAction::triggered, target, [target = QPointer<QObject>(target), item, action] {
        if (target)
            QMetaObject::invokeMethod(target, action, Q_ARG(QObject *, item));
    });
}
} // namespace

void ResultsetFieldEditorMenu::addEditModeItems(QMenu *menu, ResultsetController *model,
                                                const QString &columnName, QObject *target)
{
    menu->addSeparator();
    QString last;
    // sequencesForColumn also fills last through the pointer; without a model there are no
    // sequences and last stays empty.
    const QStringList sequences =
        model ? model->editorValues().sequencesForColumn(columnName, &last) : QStringList();
    if (!sequences.isEmpty()) {
        // A known last sequence gets its own item above the submenu, as "Use Sequence" followed by
        // its quoted name.
        if (!last.isEmpty())
            addItem(menu, text("Use Sequence") + QStringLiteral(" \"%1\"").arg(last), "selectSequence",
                    target, {last, columnName});
        QMenu *sequenceMenu = menu->addMenu(text("Use Sequence"));
        sequenceMenu->setObjectName(QStringLiteral("sequenceMenu"));
        for (const QString &sequence : sequences)
            addItem(sequenceMenu, sequence, "selectSequence", target, {sequence, columnName});
    }
    addItem(menu, text("Insert Current Date"), "insertDate", target);
    addItem(menu, text("Insert Current Time and Date"), "insertTime", target);
}
