#pragma once

#include "coordinator/PairingState.h"
#include "model/DeviceDescriptors.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

class PairingCandidateRow;
class SymbolLabel;

/// The block of the Devices pane that tells how to pair a new iPad, or offers the Sidecar devices
/// that the iPad plugged in now can be paired with. It shows what it is given and decides
/// nothing; the Pair buttons hand their choice to the pane.
class PairingGroup : public QWidget {
    Q_OBJECT

public:
    /// Pairs the attached iPad `fingerprint` with the Sidecar device `identifier`.
    using Pair = std::function<void(const QString& identifier, const QString& fingerprint)>;

    /// What a redraw of the group reads.
    struct Facts {
        PairingState state;
        /// Step 3 of the instructions says that the first iPad pairs by itself.
        bool awaitsFirstPairing = false;
        /// The status line shown while a pairing is under way.
        QString status;
    };

    explicit PairingGroup(Pair pair, QWidget* parent = nullptr);
    ~PairingGroup() override;

    /// Shows `facts`. Keeps what is on screen for a state of the same kind, and the candidate
    /// rows by their Sidecar identifier.
    void refresh(const Facts& facts);

private:
    /// Builds the content for a state of another kind than the one shown.
    void replaceContent(const Facts& facts);
    void showCandidates(const PairingState::Ready& ready);
    void setText(const QString& text);

    Pair pair_;
    QWidget* column_;
    QPointer<QWidget> content_;
    std::optional<std::size_t> kind_;
    /// Whichever of these the current kind of content has.
    QPointer<QLabel> text_;
    QPointer<SymbolLabel> lastStep_;
    QPointer<QWidget> candidateList_;
    std::map<QString, QPointer<PairingCandidateRow>> candidates_;
    /// The attached iPad that the candidates would be paired with.
    QString fingerprint_;
};

} // namespace velmora
