// Page 1 of the wizard, the frame fra_progress(1): where the conversion goes.
// Above both frames the kind of the destination: the server's type, or the
// script's dialect where only a script is written. FraMySQL holds the server
// connection (host, port, user name, password, database), FraDumpFile the path
// of the dump file; the scenario decides which of the two takes input. OpenDestination is the page's check
// when Next leaves it in the scenarios that use the server.
#pragma once

#include "engine/core/VbBoolean.h"
#include "engine/core/DestinationKind.h"

#include <QFrame>
#include <array>
#include <functional>
#include <optional>

class Converter;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WizardDialogs;

class DestinationPage : public QFrame
{
    Q_OBJECT

public:
    explicit DestinationPage(WizardDialogs &dialogs, QWidget *parent = nullptr);

    // The converter the page opens the destination with, and whose
    // destination kind follows the server type; null while there is none.
    void setConverter(Converter *converter);

    DestinationKind destinationKind() const;
    void setDestinationKind(DestinationKind kind);
    // The conversion type chosen on the source page: where only a script is
    // written, the kind is offered as the script's dialect.
    void setScenario(qint16 scenario);

    // Opens the server connection from the page's texts; true when it is open.
    // A port text that is not a whole 32-bit number opens nothing.
    VbBoolean OpenDestination();
    // The same opening as a call of its own, made of the page's texts as
    // they stand now, for a thread other than the window's.
    std::function<VbBoolean(Converter &)> destinationOpener() const;
    // Why a file at path could not be written by the run (its folder is
    // missing or takes no new file, or the file refuses writing); empty when
    // it can be.
    static QString whyNotWritable(const QString &path);
    // Browse for the dump file.
    void browseDumpFile();
    // Browse for the SQLite database file.
    void browseSqliteFile();
    // The database the run creates if missing and selects: the database box
    // for a server, the file for SQLite.
    QString databaseName() const;

    // The port text as a number: blanks around it ignored, a fraction rounded
    // to the nearest whole number (halves to even); nothing when it is not one.
    static std::optional<qint32> portNumber(const QString &text);
    // A chosen dump file name, given the ending ".sql" unless it has it.
    static QString withSqlEnding(const QString &fileName);
    static QString defaultDumpFile();
    static QString defaultSqliteFile();

    QGroupBox *FraMySQL;
    QLabel *LblConnectionFrame;   // FraMySQL's caption
    QLabel *LblServerType;
    QComboBox *CboServerType;
    std::array<QLabel *, 5> LblMySQLInfo;
    // 0 host, 1 port, 2 user name, 3 password, 4 database
    std::array<QLineEdit *, 5> TxtMySQLInfo;
    // Shown instead of the five server boxes when the kind is a database file.
    QLabel *LblSqliteFile;
    QLineEdit *TxtSqliteFile;
    QPushButton *CmdBrowseSqliteFile;
    QGroupBox *FraDumpFile;
    QLineEdit *TxtDestDumpFile;
    QPushButton *CmdSaveDumpFile;

signals:
    void destinationKindChanged(DestinationKind kind);

private:
    void serverTypeChanged();
    // Shows the server's boxes or the database file's, as the kind needs.
    void showFieldsOfKind();
    QString serverTypeCaption() const;

    WizardDialogs &m_dialogs;
    Converter *m_converter = nullptr;
    DestinationKind m_kind = DestinationKind::SqlServer;
    qint16 m_scenario = 0;
};
