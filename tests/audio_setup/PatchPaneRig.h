#pragma once
// The Patch pane and its bus rows over a store on the dummy backend: the 2-channel default device and an
// 8-channel desk added to it, the pane shown at the hub's width with animations on, and the operator's
// picks in a channel picker's list.
#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "engine/AudioEngine.h"
#include "settings/PanesRig.h"
#include "shell/top/PatchViewContext.h"
#include "store/core/LiveSound.h"
#include "store/document/ShowDocument.h"
#include "store/patch/AudioPatch.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/ShowOptionsEdit.h"

namespace qv::test {

struct PatchPaneFixture : PaneFixture {
    audiohw::DeviceId desk{};

    void SetUp() override {
        PaneFixture::SetUp();
        audiohw::DummyDeviceConfig c = dummyTestDevice(8);
        c.uid = "desk";
        c.name = "Desk 8";
        desk = *rig.hardware->addDevice(c);
        listDevices(2);
    }

    PatchViewContext groups() {
        AppStore& s = store();
        return {s.patch(), s.document(), s.shell(), s.playback(), s.live()};
    }

    /// After a device came or went: lets the engine list `expected` output devices.
    void listDevices(std::size_t expected) {
        listDevicesUntil([&] { return store().engine().detailedOutputDevices().size() == expected; });
    }
    /// The same until the settled lists satisfy `listed`.
    void listDevicesUntil(const std::function<bool()>& listed) {
        if (!rig.waitForDeviceList(listed)) ADD_FAILURE() << "the device list never settled";
    }

    /// Makes the desk the house device, as the Devices page does (applied at once), with a clean show.
    void selectDesk() {
        store().patch().selectBroadcastOutputDevice(desk);
        rig.settle();
        ASSERT_EQ(store().document().showOptions().io.primaryOutputDeviceUID, "desk");
        store().document().setIsDirty(false);
    }

    /// Writes the show options as another view would (stored, show marked).
    void edit(const std::function<void(ShowOptions&)>& change) { test::editShowOptions(store().document(), change); }

    BusChannelMap map(AudioBusId bus) const { return rig.store->document().showOptions().io.mapFor(bus); }
    AudioBusChannel bus(AudioBusId id) const { return rig.store->document().showOptions().bus(id); }
    float engineGain(AudioBusId bus) const {
        const auto& table = rig.store->engine().busGainTable();
        const auto it = table.find(bus);
        return it == table.end() ? -1.0f : it->second;
    }

    void settle() {
        rig.settle();
        settleDeletions();
    }

    static QStringList items(const QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    /// Opens the picker's list and clicks the item `text`, as the pointer does.
    static void pick(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->showPopup();
        QAbstractItemView* list = box->view();
        QApplication::processEvents();
        const QRect r = list->visualRect(list->model()->index(index, 0));
        ASSERT_TRUE(r.isValid()) << text.toStdString();
        list->scrollTo(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(index, 0)).center());
        QApplication::processEvents();
        ASSERT_EQ(box->currentText(), text);
    }
};

} // namespace qv::test
