// DNS-SD through the Avahi daemon. The client runs on Avahi's own poll thread: its callbacks hold the
// poll's lock while they run, and the main thread takes the same lock around every call it makes.
#include <QtGlobal>

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>

#include "platform/net/ServiceAdvertiser.h"

namespace qv {

namespace {

// Holds one advert and publishes it whenever the client allows. publish() is reached from
// advertise(), from the client's running state and from a name collision, so an advert requested
// before the daemon is ready goes out later from the callback.
class AvahiAdvertiser final : public ServiceAdvertiser {
public:
    ~AvahiAdvertiser() override { disconnect(); }

    bool advertise(const ServiceAdvert& advert) override {
        // Runs before the lock is taken, because connect() may stop and free the very poll that
        // owns the lock.
        if (!connect()) return false;
        avahi_threaded_poll_lock(poll_);
        advert_ = advert;
        // The name is kept apart from advert_ because collisions change it; each new advert starts
        // again from the name it asked for.
        setName(advert.name.c_str());
        wanted_ = true;
        // Does nothing yet if the client is not running; clientEvent() then publishes. True
        // therefore means there is a client, not that the service is registered.
        publish(client_);
        avahi_threaded_poll_unlock(poll_);
        return true;
    }

    void withdraw() override {
        if (!poll_) return;
        avahi_threaded_poll_lock(poll_);
        // Keeps a later running event from publishing the advert again. The emptied group is kept
        // for the next one.
        wanted_ = false;
        if (group_) avahi_entry_group_reset(group_);
        avahi_threaded_poll_unlock(poll_);
    }

private:
    // Main thread. A client the daemon dropped is made anew.
    bool connect() {
        if (client_) {
            avahi_threaded_poll_lock(poll_);
            // The poll thread writes this flag, hence the lock. It is released before
            // disconnect(), which waits for that thread to stop.
            const bool failed = failed_;
            avahi_threaded_poll_unlock(poll_);
            if (!failed) return true;
        }
        disconnect();
        poll_ = avahi_threaded_poll_new();
        if (!poll_) return false;
        int error = 0;
        // Without AVAHI_CLIENT_NO_FAIL the call fails when no daemon runs, and advertise() then
        // returns false.
        client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), &clientEvent, this, &error);
        if (!client_ || avahi_threaded_poll_start(poll_) < 0) {
            qInfo("Service advertising off: %s", avahi_strerror(client_ ? avahi_client_errno(client_) : error));
            disconnect();
            return false;
        }
        return true;
    }

    void disconnect() {
        // The thread stops first so that no callback runs during the teardown, and the client goes
        // before the poll it is built on.
        if (poll_) avahi_threaded_poll_stop(poll_);
        if (client_) avahi_client_free(client_); // frees the entry group too
        if (poll_) avahi_threaded_poll_free(poll_);
        poll_ = nullptr;
        client_ = nullptr;
        group_ = nullptr;
        failed_ = false;
        avahi_free(name_);
        // wanted_ and advert_ survive a reconnect, but publish() refuses a null name. A new client
        // that starts running before advertise() has stored the new advert thus does not publish
        // the old one.
        name_ = nullptr;
    }

    void setName(const char* name) {
        avahi_free(name_);
        name_ = avahi_strdup(name);
    }

    // With the poll's lock held.
    void publish(AvahiClient* client) {
        // Uses the client passed in, since avahi_client_new can call back before client_ is
        // assigned.
        if (!wanted_ || !name_ || avahi_client_get_state(client) != AVAHI_CLIENT_S_RUNNING) return;
        if (!group_) group_ = avahi_entry_group_new(client, &groupEvent, this);
        if (!group_) {
            qWarning("Service advertising failed: %s", avahi_strerror(avahi_client_errno(client)));
            return;
        }
        avahi_entry_group_reset(group_);
        AvahiStringList* txt = nullptr;
        // The list grows at its head: add the entries last to first.
        for (auto it = advert_.txt.rbegin(); it != advert_.txt.rend(); ++it)
            txt = avahi_string_list_add_pair(txt, it->first.c_str(), it->second.c_str());
        // A name already taken on this host is reported at once by the add call. "Desk" is then
        // tried as "Desk #2", "Desk #3" and so on, for at most eight names in all.
        for (int attempt = 0; attempt < 8; ++attempt) {
            const int r =
                avahi_entry_group_add_service_strlst(group_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                                     name_, advert_.type.c_str(), nullptr, nullptr, advert_.port, txt);
            if (r == AVAHI_ERR_COLLISION) {
                rename();
                continue;
            }
            if (r < 0 || avahi_entry_group_commit(group_) < 0)
                qWarning("Service advertising failed: %s", avahi_strerror(r < 0 ? r : avahi_client_errno(client)));
            break;
        }
        // The list stays ours after the add calls, so the retries share it and it is freed once
        // here.
        avahi_string_list_free(txt);
    }

    void rename() {
        // The alternative is derived from the old name, which must live until this call returns.
        char* next = avahi_alternative_service_name(name_);
        avahi_free(name_);
        name_ = next;
    }

    // Avahi's poll thread (or inside avahi_client_new), with the poll's lock held.
    static void clientEvent(AvahiClient* client, AvahiClientState state, void* context) {
        auto* self = static_cast<AvahiAdvertiser*>(context);
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING: self->publish(client); break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host name changes: the daemon takes the service down until it runs again.
            if (self->group_) avahi_entry_group_reset(self->group_);
            break;
        case AVAHI_CLIENT_FAILURE:
            qInfo("Service advertising stopped: %s", avahi_strerror(avahi_client_errno(client)));
            // Only marked here: the teardown stops the poll thread, which cannot be done from that
            // thread. The next advertise() makes a new client.
            self->failed_ = true;
            break;
        default: break;
        }
    }

    static void groupEvent(AvahiEntryGroup* group, AvahiEntryGroupState state, void* context) {
        auto* self = static_cast<AvahiAdvertiser*>(context);
        // A clash with another host shows up only after the commit, so it arrives here; publish()
        // resets the group and registers the new name.
        if (state == AVAHI_ENTRY_GROUP_COLLISION) {
            self->rename();
            self->publish(avahi_entry_group_get_client(group));
        } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
            qWarning("Service advertising failed: %s",
                     avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(group))));
        }
    }

    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    AvahiEntryGroup* group_ = nullptr;
    char* name_ = nullptr;
    ServiceAdvert advert_;
    bool wanted_ = false;
    bool failed_ = false;
};

} // namespace

std::shared_ptr<ServiceAdvertiser> createAvahiAdvertiser() { return std::make_shared<AvahiAdvertiser>(); }

} // namespace qv
