// Page 0 of the wizard, the frame fra_progress(0): the Access file to convert,
// its database password, a connection test, and the scenario (the server, a
// dump file, or both). OpenSource is the page's check when Next leaves it.
#pragma once

#include "engine/core/DestinationKind.h"
#include "engine/core/VbBoolean.h"

#include <QGroupBox>
#include <functional>
#include <array>

class Converter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class WizardDialogs;

class SourcePage : public QGroupBox
{
    Q_OBJECT

public:
    explicit SourcePage(WizardDialogs &dialogs, QWidget *parent = nullptr);

    // The converter the page opens the source with; null while there is none.
    void setConverter(Converter *converter) { m_converter = converter; }

    // Opens the source database named on the page; true when it is open.
    VbBoolean OpenSource();
    // The same opening as a call of its own, made of the page's texts as
    // they stand now, for a thread other than the window's.
    std::function<VbBoolean(Converter &)> sourceOpener() const;
    // Test Connection's answer: opened or not, and the damage the reader
    // found in a file that opened (empty when it found none).
    void showTestResult(bool opened, const QString &damage);
    // Browse: picks the source file; the File menu's Open runs it too.
    void browse();
    // The first conversion type names the destination's kind.
    void nameDestination(DestinationKind kind);

    QLabel *Label1;
    QLineEdit *TxtSourceDB;
    QPushButton *CmdBrowse;
    QCheckBox *ChkSrcPwd;
    QLineEdit *TxtSrcPwd;
    QPushButton *CmdTestConnection;
    // The code page of an Access 97 file's text: the file's own by default.
    QLabel *LblSourceCodePage;
    QComboBox *CboSourceCodePage;
    QLabel *Label3;
    // contype(0), OptScenario(1), OptScenario(2): one group, the index is the scenario.
    std::array<QRadioButton *, 3> OptScenario;

signals:
    void scenarioChosen(qint16 scenario);
    // Test Connection was pressed; the window's controller opens the file.
    void testConnectionRequested();

private:
    void usePasswordClicked();

    WizardDialogs &m_dialogs;
    Converter *m_converter = nullptr;
};
