/*
 * Sends node strings to a transport by prefix: names starting with the virtual prefix go to the
 * VirtualHidBus singleton, names starting with the hidraw prefix go to hidraw, and any other name
 * opens nothing and counts as absent.
 */
#include "link/hid_node.h"

#include "link/hid_path.h"
#include "link/hidraw_transport.h"
#include "link/virtual_hid.h"

std::shared_ptr<HidNode> OpenHidNode(const std::string& node, bool readAccess, bool writeAccess) {
    // The virtual prefix is tested first, so a name matching both prefixes is treated as virtual.
    if (node.rfind(kVirtualNodePrefix, 0) == 0)
        return VirtualHidBus::Instance().Open(node, readAccess, writeAccess);
    if (node.rfind(kHidrawNodePrefix, 0) == 0)
        return OpenHidrawNode(node, readAccess, writeAccess);
    return nullptr;
}

bool HidPathPresent(const std::string& path) {
    const std::string node(HidPathNode(path));
    if (node.rfind(kVirtualNodePrefix, 0) == 0)
        return VirtualHidBus::Instance().Contains(node);
    if (node.rfind(kHidrawNodePrefix, 0) == 0)
        return HidrawNodePresent(node, HidPathInstance(path));
    return false;
}

bool ListHidNodes(std::vector<HidNodeInfo>& nodes) {
    nodes.clear();
    // Virtual nodes are appended only when the hidraw scan succeeded, so a failed scan lists
    // nothing.
    if (!ListHidrawNodes(nodes))
        return false;
    VirtualHidBus::Instance().List(nodes);
    return true;
}
