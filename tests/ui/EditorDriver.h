#pragma once
// Drives one editor panel of the real window as an operator would: its list, its buttons, and its
// fields found by the label beside them.

#include "UiHarness.h"
#include "gamedata/EditorPanel.h"
#include "ui/ListView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace orvane::test {

struct EditorDriver {
    UiHarness h;
    EditorPanel* panel = nullptr;

    // Starts the window, shows the editor's page and finds the panel by its object name; connects
    // unless asked not to.
    bool start(int navigationItem, const char* panelName, bool connect = true) {
        if (!h.start()) return false;
        h.window->showNavigationItem(navigationItem);
        panel = h.window->findChild<EditorPanel*>(panelName);
        return panel && (!connect || h.connect());
    }

    ListView* list() const { return panel->list(); }
    QPushButton* button(const char* name) const { return panel->findChild<QPushButton*>(name); }
    // Clicks and waits for what the click started to reach the panel.
    void click(const char* name) {
        QTest::mouseClick(button(name), Qt::LeftButton);
        UiHarness::settle();
    }
    // Picks a row with the mouse, as the operator does.
    void pick(int row) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(list()->model()->index(row, 1)).center());
        UiHarness::settle();
    }
    int rowOf(int column, const char* text) const { return list()->findRow(column, text); }

    // The field the operator finds beside a label.
    QLineEdit* field(const char* label) const {
        for (auto* l : panel->findChildren<QLabel*>())
            if (l->text() == QString::fromUtf8(label)) return qobject_cast<QLineEdit*>(l->buddy());
        return nullptr;
    }
    QString text(const char* label) const {
        auto* f = field(label);
        return f ? f->text() : QString("<no field %1>").arg(QString::fromUtf8(label));
    }
    void type(const char* label, const QString& text) { field(label)->setText(text); }
};

} // namespace orvane::test
