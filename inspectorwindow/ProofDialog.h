#pragma once
// The settings of the colour-managed proof: the output profile (the default one or a file), the
// rendering intent, paper white (absolute colorimetric: the paper's white and the press's black)
// and black point compensation.
#include "color/ProofTransform.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The proof's settings as the inspector keeps them: paper white overrides the intent.
struct ProofChoice {
    ProofSettings settings;
    bool bPaperWhite = false;

    // The settings the transform is made with.
    ProofSettings Effective() const {
        ProofSettings effective = settings;
        if (bPaperWhite) effective.intent = ProofIntent::kAbsolute;
        return effective;
    }
};

class ProofDialog : public QDialog {
    Q_OBJECT
public:
    ProofDialog(const ProofChoice& choice, QWidget* pParent = nullptr);

    ProofChoice Choice() const;
    // The user's name of an intent, for the menu and the status bar.
    static QString IntentName(ProofIntent intent);

private:
    void Browse();
    void UpdateEnabled();

    QRadioButton* m_pDefault;
    QRadioButton* m_pFile;
    QLineEdit* m_pPath;
    QComboBox* m_pIntent;
    QCheckBox* m_pPaperWhite;
    QCheckBox* m_pBlackPoint;
};
