#include "wizard/QtWizardDialogs.h"

#include "about/ApplicationTitle.h"

#include <QFileDialog>
#include <QMessageBox>

bool QtWizardDialogs::question(const QString &text)
{
    QMessageBox box(QMessageBox::Question, applicationTitle(), text,
                    QMessageBox::Yes | QMessageBox::No, m_owner);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void QtWizardDialogs::warning(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, applicationTitle(), text, QMessageBox::Ok, m_owner);
    box.exec();
}

void QtWizardDialogs::information(const QString &text)
{
    QMessageBox box(QMessageBox::Information, applicationTitle(), text, QMessageBox::Ok, m_owner);
    box.exec();
}

void QtWizardDialogs::critical(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, m_owner);
    box.exec();
}

QString QtWizardDialogs::openFileName(const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_owner, title, QString(), filter);
}

QString QtWizardDialogs::saveFileName(const QString &title, const QString &filter)
{
    return QFileDialog::getSaveFileName(m_owner, title, QString(), filter);
}
