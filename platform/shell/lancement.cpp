#include "lancement.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Qt's X11 platform takes a startup id from DESKTOP_STARTUP_ID when it starts, and takes no
// other later but through its private native interface. A launcher's id handed over by a second
// start is therefore used here the way the startup-notification and EWMH texts describe: the
// id on the window, the activation with the launcher's time, and the launcher's feedback
// ended.

namespace {

xcb_atom_t Atome(xcb_connection_t *x11, const char *nom)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atome(
        xcb_intern_atom_reply(x11, xcb_intern_atom(x11, false, uint16_t(std::strlen(nom)), nom),
                              nullptr),
        &std::free);
    return atome ? atome->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The launcher's time, which the id ends with ("…_TIME<time>"); 0 when it gives none.
uint32_t TempsDuLanceur(const QByteArray &id)
{
    const qsizetype temps = id.lastIndexOf("_TIME");
    if (temps < 0)
        return 0;
    bool nombre = false;
    const uint valeur = id.mid(temps + 5).toUInt(&nombre);
    return nombre ? valeur : 0;
}

// The startup-notification message, in 20-byte pieces to the root window.
void EnvoieMessage(xcb_connection_t *x11, xcb_window_t racine, xcb_window_t fenetre,
                   const QByteArray &texte)
{
    const xcb_atom_t debut = Atome(x11, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t suite = Atome(x11, "_NET_STARTUP_INFO");
    const QByteArray message = texte + '\0';
    for (qsizetype position = 0; position < message.size(); position += 20) {
        xcb_client_message_event_t morceau = {};
        morceau.response_type = XCB_CLIENT_MESSAGE;
        morceau.format = 8;
        morceau.window = fenetre;
        morceau.type = position == 0 ? debut : suite;
        std::memcpy(morceau.data.data8, message.constData() + position,
                    size_t(qMin<qsizetype>(20, message.size() - position)));
        xcb_send_event(x11, false, racine, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&morceau));
    }
}

} // namespace

void TermineLancementX11(QWidget *fenetre, const QByteArray &id)
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || fenetre == nullptr || id.isEmpty() || !fenetre->isVisible())
        return;
    xcb_connection_t *connexion = x11->connection();
    const xcb_window_t client = xcb_window_t(fenetre->winId());
    const xcb_window_t racine = xcb_setup_roots_iterator(xcb_get_setup(connexion)).data->root;

    xcb_change_property(connexion, XCB_PROP_MODE_REPLACE, client, Atome(connexion, "_NET_STARTUP_ID"),
                        Atome(connexion, "UTF8_STRING"), 8, uint32_t(id.size()), id.constData());
    if (const uint32_t temps = TempsDuLanceur(id); temps != 0) {
        // The launcher's time makes the request the user's click, not the program's whim.
        xcb_client_message_event_t active = {};
        active.response_type = XCB_CLIENT_MESSAGE;
        active.format = 32;
        active.window = client;
        active.type = Atome(connexion, "_NET_ACTIVE_WINDOW");
        active.data.data32[0] = 1;
        active.data.data32[1] = temps;
        xcb_send_event(connexion, false, racine,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&active));
    }
    QByteArray cite = id;
    cite.replace('\\', "\\\\").replace('"', "\\\"");
    EnvoieMessage(connexion, racine, client, "remove: ID=\"" + cite + '"');
    xcb_flush(connexion);
}
