// Qt's own buttons and dialogs speak Chinese, like the rest of the interface.

#include "app/QtTranslations.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

class QtTranslationsUiTest : public QObject {
    Q_OBJECT
private slots:
    void standardButtonsAreChinese();
};

void QtTranslationsUiTest::standardButtonsAreChinese() {
    QVERIFY(orvane::installQtTranslations(*QCoreApplication::instance()));
    // The buttons of the Yes/No questions, and a text of the file dialogs.
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text(), QString::fromUtf8("是(&Y)"));
    QCOMPARE(box.button(QDialogButtonBox::No)->text(), QString::fromUtf8("否(&N)"));
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8("取消"));
    QVERIFY(QCoreApplication::translate("QFileDialog", "File &name:") != QLatin1String("File &name:"));
}

QTEST_MAIN(QtTranslationsUiTest)
#include "QtTranslationsUiTest.moc"
