/*
 * Lays out the proof settings dialog and maps a ProofChoice into its widgets and back. The
 * constructor loads the choice given, the profile string "default" selecting the default button
 * and any other string filling the path field; Choice reads the widgets into a new ProofChoice
 * whenever it is called. UpdateEnabled keeps the path field and the intent list enabled only where
 * they apply, and runs on each toggle of the default button and of paper white.
 */
#include "inspectorwindow/ProofDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The order of the intent list; each item carries its intent cast to int as data, and items are
// selected and read back by that data, so the list order need not follow the enum's values.
constexpr ProofIntent kIntents[] = {ProofIntent::kPerceptual, ProofIntent::kRelative,
                                    ProofIntent::kSaturation, ProofIntent::kAbsolute};

} // namespace

// A value outside the four cases gets an empty name.
QString ProofDialog::IntentName(ProofIntent intent) {
    switch (intent) {
    case ProofIntent::kPerceptual:
        return tr("Perceptual");
    case ProofIntent::kRelative:
        return tr("Relative colorimetric");
    case ProofIntent::kSaturation:
        return tr("Saturation");
    case ProofIntent::kAbsolute:
        return tr("Absolute colorimetric");
    }
    return {};
}

ProofDialog::ProofDialog(const ProofChoice& choice, QWidget* pParent) : QDialog(pParent) {
    setWindowTitle(tr("Proof settings"));
    m_pDefault = new QRadioButton(
        tr("Default (%1)")
            .arg(QFileInfo(QString::fromUtf8(ProofTransform::DefaultProfilePath())).fileName()),
        this);
    m_pFile = new QRadioButton(tr("Profile file:"), this);
    m_pPath = new QLineEdit(this);
    auto* pBrowse = new QPushButton(tr("&Browse…"), this);
    m_pIntent = new QComboBox(this);
    for (ProofIntent intent : kIntents)
        m_pIntent->addItem(IntentName(intent), static_cast<int>(intent));
    m_pPaperWhite = new QCheckBox(tr("&Paper white (absolute colorimetric)"), this);
    m_pBlackPoint = new QCheckBox(tr("&Black point compensation"), this);

    // Any profile other than "default", an empty string among them, selects the file button.
    const bool bDefault = choice.settings.sProfile == "default";
    m_pDefault->setChecked(bDefault);
    m_pFile->setChecked(!bDefault);
    if (!bDefault) m_pPath->setText(QString::fromStdString(choice.settings.sProfile));
    // findData gives -1 when the stored intent is not among the items, which leaves no item
    // selected.
    m_pIntent->setCurrentIndex(m_pIntent->findData(static_cast<int>(choice.settings.intent)));
    m_pPaperWhite->setChecked(choice.bPaperWhite);
    m_pBlackPoint->setChecked(choice.settings.bBlackPointCompensation);

    auto* pFileRow = new QHBoxLayout;
    pFileRow->addWidget(m_pFile);
    pFileRow->addWidget(m_pPath, 1);
    pFileRow->addWidget(pBrowse);
    auto* pForm = new QFormLayout;
    pForm->addRow(tr("&Intent:"), m_pIntent);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pDefault);
    pLayout->addLayout(pFileRow);
    pLayout->addLayout(pForm);
    pLayout->addWidget(m_pPaperWhite);
    pLayout->addWidget(m_pBlackPoint);
    pLayout->addWidget(pButtons);

    connect(pBrowse, &QPushButton::clicked, this, &ProofDialog::Browse);
    // Only the default button is connected: the two radio buttons share the dialog as parent and
    // so exclude each other, and a toggle of one toggles the other, which UpdateEnabled reads.
    connect(m_pDefault, &QRadioButton::toggled, this, &ProofDialog::UpdateEnabled);
    connect(m_pPaperWhite, &QCheckBox::toggled, this, &ProofDialog::UpdateEnabled);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Called once so that the enabled state matches the choice just loaded.
    UpdateEnabled();
}

// The file dialog opens in the folder of the path typed; cancelling returns an empty path and
// changes nothing, while a chosen file also selects the file button.
void ProofDialog::Browse() {
    const QString sPath =
        QFileDialog::getOpenFileName(this, tr("Output profile"), QFileInfo(m_pPath->text()).path(),
                                     tr("ICC profiles (*.icc *.icm);;All files (*)"));
    if (sPath.isEmpty()) return;
    m_pPath->setText(sPath);
    m_pFile->setChecked(true);
}

void ProofDialog::UpdateEnabled() {
    m_pPath->setEnabled(m_pFile->isChecked());
    // Paper white is the absolute intent, whatever the list says.
    m_pIntent->setEnabled(!m_pPaperWhite->isChecked());
}

// A checked file button with an empty or blank path falls back to "default", so the profile is
// never empty; the intent is read even while paper white disables the list, and Effective puts the
// absolute intent in its place.
ProofChoice ProofDialog::Choice() const {
    ProofChoice choice;
    const QString sPath = m_pPath->text().trimmed();
    choice.settings.sProfile =
        m_pFile->isChecked() && !sPath.isEmpty() ? sPath.toStdString() : std::string("default");
    choice.settings.intent = static_cast<ProofIntent>(m_pIntent->currentData().toInt());
    choice.settings.bBlackPointCompensation = m_pBlackPoint->isChecked();
    choice.bPaperWhite = m_pPaperWhite->isChecked();
    return choice;
}
