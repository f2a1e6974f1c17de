// Listing and naming the ports: every "*.sock" socket in the port folder.

#include "vserialport.h"
#include "vserialprotocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool endsWith(const std::string &text, const std::string &suffix)
{
    // The size test must come first: for a text shorter than the suffix the unsigned subtraction
    // would wrap to a huge offset and compare would throw. For "a.sock" and ".sock" it compares
    // from 6 - 5 = 1.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isSocket(const std::string &path)
{
    struct stat st
    {
    };
    // stat follows symbolic links, so a link to a socket counts; a path that can't be examined
    // counts as no socket.
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The family the unit plays: the first line of the sidecar file, else the socket's own name.
std::string familyOf(const std::string &path)
{
    std::ifstream sidecar(path + VserialProtocol::kFamilySuffix);
    std::string family;
    if (sidecar && std::getline(sidecar, family)) {
        // Drops every space and carriage return, inner ones too: "A 1\r" becomes "A1". A line left
        // empty falls through to the socket's name.
        family.erase(std::remove_if(family.begin(), family.end(), [](char c) { return c == '\r' || c == ' '; }),
                     family.end());
        if (!family.empty())
            return family;
    }
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
    std::string base = path.substr(path.find_last_of('/') + 1);
    if (endsWith(base, VserialProtocol::kSocketSuffix))
        base.resize(base.size() - std::string(VserialProtocol::kSocketSuffix).size());
    return base;
}

} // namespace

namespace Vserial {

std::string portDirectory()
{
    const char *dir = std::getenv("TW_VSERIAL_DIR");
    // A variable that is set but empty counts as unset.
    return dir && *dir ? std::string(dir) : std::string(VserialProtocol::kDefaultDirectory);
}

sp_port *makePort(const std::string &path)
{
    // The caller owns the handle and releases it with sp_free_port; no connection is made here.
    auto *port = new sp_port;
    port->name = path;
    port->description = "Simulated " + familyOf(path) + " unit";
    return port;
}

} // namespace Vserial

extern "C" {

sp_return sp_list_ports(sp_port ***list_ptr)
{
    if (!list_ptr)
        return Vserial::fail(SP_ERR_ARG, EINVAL, "Null result pointer");
    *list_ptr = nullptr;

    std::vector<std::string> paths;
    const std::string dir = Vserial::portDirectory();
    if (DIR *d = ::opendir(dir.c_str())) {
        while (const dirent *entry = ::readdir(d)) {
            const std::string path = dir + "/" + entry->d_name;
            // The name is tested first, which spares a stat for other entries such as the
            // ".family" sidecars.
            if (endsWith(entry->d_name, VserialProtocol::kSocketSuffix) && isSocket(path))
                paths.push_back(path);
        }
        ::closedir(d);
    }
    // A missing folder is no error: there are simply no simulated units.
    std::sort(paths.begin(), paths.end());

    // The extra zeroed slot is the null terminator that sp_free_port_list stops at. With no ports
    // the caller still gets a list, holding just that null.
    auto **list = static_cast<sp_port **>(std::calloc(paths.size() + 1, sizeof(sp_port *)));
    if (!list)
        return Vserial::fail(SP_ERR_MEM, ENOMEM, "Out of memory");
    for (std::size_t i = 0; i < paths.size(); ++i)
        list[i] = Vserial::makePort(paths[i]);
    *list_ptr = list;
    return SP_OK;
}

void sp_free_port_list(sp_port **ports)
{
    if (!ports)
        return;
    for (sp_port **p = ports; *p; ++p)
        sp_free_port(*p);
    // Pairs with the calloc in sp_list_ports; the handles inside came from new and are already
    // gone.
    std::free(ports);
}

sp_return sp_get_port_by_name(const char *portname, sp_port **port_ptr)
{
    if (!port_ptr)
        return Vserial::fail(SP_ERR_ARG, EINVAL, "Null result pointer");
    *port_ptr = nullptr;
    // Any socket path will do here: neither the port folder nor the ".sock" ending is checked.
    if (!portname || !isSocket(portname))
        return Vserial::fail(SP_ERR_ARG, ENOENT, "Port not found");
    *port_ptr = Vserial::makePort(portname);
    return SP_OK;
}

void sp_free_port(sp_port *port)
{
    if (!port)
        return;
    {
        // The inner block releases the lock before the delete, since a mutex must not be destroyed
        // while held.
        std::lock_guard lock(port->mutex);
        if (port->socket >= 0)
            ::close(port->socket);
        for (int s : port->retired)
            ::close(s);
    }
    delete port;
}

char *sp_get_port_name(const sp_port *port)
{
    // The string belongs to the handle: the caller must not free it or use it after sp_free_port.
    return port ? const_cast<char *>(port->name.c_str()) : nullptr;
}

char *sp_get_port_description(const sp_port *port)
{
    return port ? const_cast<char *>(port->description.c_str()) : nullptr;
}

} // extern "C"
