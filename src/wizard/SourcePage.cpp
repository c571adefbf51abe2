/*
 * Builds the form that names an Access file, its password, its text code page and the kind of
 * conversion, and turns the entries into a call that opens the file. sourceOpener packs the
 * entries into a function, and OpenSource runs that same function at once on the page's converter,
 * so both ways open the file alike. The chosen scenario and the wish for a connection test leave
 * the page as signals; the test's outcome comes back through showTestResult.
 */
#include "wizard/SourcePage.h"

#include "converter/Converter.h"
#include "wizard/DestinationTexts.h"
#include "wizard/WizardDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SourcePage::SourcePage(WizardDialogs &dialogs, QWidget *parent)
    : QGroupBox(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("fra_progress_0"));
    setTitle(tr("Source Database (MS Access):"));

    Label1 = new QLabel(tr("Enter source database name. Click 'Browse' button to find the source "
                           "database throught directiry tree."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);

    TxtSourceDB = new QLineEdit(this);
    TxtSourceDB->setObjectName(QStringLiteral("TxtSourceDB"));
    Label1->setBuddy(TxtSourceDB);

    CmdBrowse = new QPushButton(tr("&Browse"), this);
    CmdBrowse->setObjectName(QStringLiteral("CmdBrowse"));

    ChkSrcPwd = new QCheckBox(tr("Use Password:"), this);
    ChkSrcPwd->setObjectName(QStringLiteral("ChkSrcPwd"));

    TxtSrcPwd = new QLineEdit(this);
    TxtSrcPwd->setObjectName(QStringLiteral("TxtSrcPwd"));
    TxtSrcPwd->setEchoMode(QLineEdit::Password);
    TxtSrcPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));   // '*'
    // Matches the unchecked box above; usePasswordClicked switches the field from then on.
    TxtSrcPwd->setEnabled(false);

    CmdTestConnection = new QPushButton(tr("&Test Connection"), this);
    CmdTestConnection->setObjectName(QStringLiteral("CmdTestConnection"));

    LblSourceCodePage = new QLabel(tr("Te&xt code page (Access 97 files):"), this);
    LblSourceCodePage->setObjectName(QStringLiteral("LblSourceCodePage"));
    CboSourceCodePage = new QComboBox(this);
    CboSourceCodePage->setObjectName(QStringLiteral("CboSourceCodePage"));
    LblSourceCodePage->setBuddy(CboSourceCodePage);
    // An Access 97 file written on another system keeps its text in that
    // system's code page, though its header says 1252.
    CboSourceCodePage->addItem(tr("As the file says"), 0);
    // Each number is stored as the item's data next to its text: 1251 shows as "1251 (Cyrillic)"
    // and carries 1251. sourceOpener reads the data, never the text, and the first entry's 0
    // stands for the file's own code page.
    const std::pair<int, const char *> codePages[] = {
            {1250, "Central European"}, {1251, "Cyrillic"}, {1252, "Western European"}, {1253, "Greek"},
            {1254, "Turkish"}, {1255, "Hebrew"}, {1256, "Arabic"}, {1257, "Baltic"}, {1258, "Vietnamese"},
            {874, "Thai"}, {932, "Japanese"}, {936, "Chinese, simplified"}, {949, "Korean"},
            {950, "Chinese, traditional"}};
    for (const auto &[number, name] : codePages)
        CboSourceCodePage->addItem(QStringLiteral("%1 (%2)").arg(number).arg(tr(name)), number);

    Label3 = new QLabel(tr("Database Conversion Types"), this);
    Label3->setObjectName(QStringLiteral("Label3"));

    // Names SQL Server until nameDestination is told of another kind.
    OptScenario[0] = new QRadioButton(DestinationTexts::convertDirectly(DestinationKind::SqlServer), this);
    OptScenario[0]->setObjectName(QStringLiteral("contype_0"));
    OptScenario[1] = new QRadioButton(tr("Create Dump"), this);
    OptScenario[1]->setObjectName(QStringLiteral("OptScenario_1"));
    OptScenario[2] = new QRadioButton(tr("Both"), this);
    OptScenario[2]->setObjectName(QStringLiteral("OptScenario_2"));
    OptScenario[0]->setChecked(true);

    // The ids are given by hand because they are the scenario numbers that scenarioChosen sends;
    // left to itself the group would hand out negative ones.
    auto *scenarios = new QButtonGroup(this);
    for (int i = 0; i < int(OptScenario.size()); ++i)
        scenarios->addButton(OptScenario[i], i);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(TxtSourceDB, 1);
    fileRow->addWidget(CmdBrowse);

    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(ChkSrcPwd);
    passwordRow->addWidget(TxtSrcPwd, 1);
    passwordRow->addWidget(CmdTestConnection);

    auto *codePageRow = new QHBoxLayout;
    codePageRow->addWidget(LblSourceCodePage);
    codePageRow->addWidget(CboSourceCodePage, 1);

    auto *scenarioBox = new QVBoxLayout;
    scenarioBox->setSpacing(4);
    scenarioBox->addWidget(Label3);
    for (QRadioButton *option : OptScenario)
        scenarioBox->addWidget(option);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(fileRow);
    layout->addSpacing(6);
    layout->addLayout(passwordRow);
    layout->addSpacing(6);
    layout->addLayout(codePageRow);
    layout->addSpacing(14);
    layout->addLayout(scenarioBox);
    layout->addStretch(1);

    connect(CmdBrowse, &QPushButton::clicked, this, &SourcePage::browse);
    // clicked is raised by the user's click, not by setChecked, so code that sets the box has to
    // set the field's enabled state too.
    connect(ChkSrcPwd, &QCheckBox::clicked, this, &SourcePage::usePasswordClicked);
    connect(CmdTestConnection, &QPushButton::clicked, this, &SourcePage::testConnectionRequested);
    // Likewise only a click is reported: the default set above with setChecked raises no
    // scenarioChosen. The ids run from 0 to 2, so the narrowing to qint16 loses nothing.
    connect(scenarios, &QButtonGroup::idClicked, this,
            [this](int id) { emit scenarioChosen(qint16(id)); });
}

// Without a converter the answer is VbFalse and nothing is tried. Otherwise the opening runs on
// the calling thread, which waits for it.
VbBoolean SourcePage::OpenSource()
{
    if (!m_converter)
        return VbFalse;
    return sourceOpener()(*m_converter);
}

// The widgets are read here, so this must be called on the window's thread. The returned function
// holds copies and touches no widget, so it can run on another thread, and later edits on the page
// do not change it. The converter is passed in by whoever runs it and has to outlive that call.
std::function<VbBoolean(Converter &)> SourcePage::sourceOpener() const
{
    // The password goes along whatever "Use Password:" says; empty means none.
    return [fileName = TxtSourceDB->text(), password = TxtSrcPwd->text(),
            codePage = quint16(CboSourceCodePage->currentData().toUInt())](Converter &converter) {
        // The captured password is const inside the lambda; the opening gets a copy of its own, so
        // each run of the function starts from the same password.
        QString pwd = password;
        // Handed over ahead of every opening, 0 included, so that a code page chosen for an
        // earlier file is replaced.
        converter.setSourceCodePage(codePage);
        return converter.OpenSourceDB(fileName, pwd);
    };
}

// A cancelled dialog gives an empty name and leaves the field as it was. The file is only named
// here, not opened.
void SourcePage::browse()
{
    const QString fileName = m_dialogs.openFileName(
            tr("Open Source Database"),
            tr("Microsoft Access Database (*.mdb *.accdb);;All Files (*)"));
    if (!fileName.isEmpty())
        TxtSourceDB->setText(fileName);
}

void SourcePage::nameDestination(DestinationKind kind)
{
    OptScenario[0]->setText(DestinationTexts::convertDirectly(kind));
}

void SourcePage::usePasswordClicked()
{
    // Unchecking keeps the text, and OpenSource still passes it.
    const bool use = ChkSrcPwd->isChecked();
    // Enabled before the focus is set, since a disabled field cannot take it.
    TxtSrcPwd->setEnabled(use);
    if (use)
        TxtSrcPwd->setFocus();
}

// The damage counts only for a file that opened; with a failed opening its text is not shown.
void SourcePage::showTestResult(bool opened, const QString &damage)
{
    if (!opened)
        m_dialogs.critical(tr("Test connection failed."));
    else if (!damage.isEmpty())
        m_dialogs.warning(tr("The source database opened, but it is damaged: %1").arg(damage));
    else
        m_dialogs.information(tr("Test connection successed."));
    // Whichever message was shown, the focus ends on the button, ready for another try from the
    // keyboard.
    CmdTestConnection->setFocus(Qt::OtherFocusReason);
}
