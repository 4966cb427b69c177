/*
 * Builds a page for a device whose settings are not edited here. It shows the icon of the device's
 * entry kind, its name and a wrapped note, centred in a vertical layout. The page shows no
 * snapshot data.
 */
#include "shell/pending_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "devices/device_kind.h"
#include "shell/device_entry.h"
#include "shell/language.h"
#include "shell/skin.h"

PendingPage::PendingPage(DeviceHub& hub, CZentrelUSBDevice& device, QWidget* parent)
    : DevicePage(hub, device, parent) {
    setObjectName("pending_page");
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    // The entry look gives both the icon file prefix and the name's text id. The labels get no
    // text here, only a langId property naming it.
    const EntryLook look = EntryLookFor(KindOf(device).entryKind, 0);
    picture->setPixmap(
        QPixmap(SkinFolder() + "common/device_ico/" + look.imagePrefix + "_selected.png")
            .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* name = new QLabel(this);
    name->setObjectName("pending_page_name");
    name->setProperty("langId", look.nameId);
    name->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(this);
    text->setObjectName("pending_page_text");
    text->setProperty("langId", "device_page_pending");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // The stretches above and below keep the three widgets centred vertically at any page height.
    layout->addStretch();
    layout->addWidget(picture);
    layout->addWidget(name);
    layout->addWidget(text);
    layout->addStretch();
}
