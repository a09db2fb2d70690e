#pragma once
// One band of the EQ editors: the gain readout over a ProfessionalFader over the frequency label. The
// fader has no live handler, so it writes on the press, on every movement of a drag and on the release;
// the column shows what the caller echoes back (setGain). The tab's and the studio's columns differ only
// in their sizes.
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

namespace qv {

class ProfessionalFader;

class EQBandColumn : public QWidget {
    Q_OBJECT
public:
    struct Style {
        double readoutPt = 9;
        double faderHeight = 280;
        double labelPt = 8;
        int spacing = 4;
        /// A label too wide for the column is drawn smaller, down to 60 %, instead of being cut.
        bool shrinkLabel = false;
    };
    /// The EQ studio's tall columns.
    static Style studioStyle() { return {9, 280, 8, 4, false}; }
    /// The EQ tab's.
    static Style tabStyle() { return {7, 110, 7, 2, true}; }

    EQBandColumn(const QString& label, const Style& style, QWidget* parent = nullptr);

    /// Called with the fader's value at each step of a gesture (the band write).
    void setWriteHandler(std::function<void(double)> onWrite);
    /// The band's gain as the working copy holds it, in dB.
    void setGain(double db);

    ProfessionalFader& fader() const { return *fader_; }
    QString readoutText() const { return readout_; }
    bool readoutHighlighted() const { return highlighted_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QRect readoutRect() const;
    QRect labelRect() const;

    Style style_;
    QString label_;
    QFont readoutFont_;
    QFont labelFont_;
    int readoutH_ = 0;
    int labelH_ = 0;
    ProfessionalFader* fader_ = nullptr;
    QString readout_;
    bool highlighted_ = false;
};

} // namespace qv
