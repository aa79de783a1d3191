#!/usr/bin/env bash
# Dorvane when the desktop around it fails: the tray host dies and comes back, the window
# manager dies and another takes over, the X server dies; and the real program killed right
# after a close request, while it saves. Each case runs on a private desktop of its own.
# Usage: pannes_bureau.sh DORVANE [CAS...]   (cas : barre gestionnaire serveur sauvegarde)
set -uo pipefail

binaire=${1:?usage : pannes_bureau.sh DORVANE [CAS...]}
shift
cas=("$@")
((${#cas[@]})) || cas=(barre gestionnaire serveur sauvegarde)

for outil in Xvfb xauth mcookie xdpyinfo xdotool xwininfo xprop import dbus-daemon openbox trayer; do
    if ! command -v "$outil" >/dev/null; then
        echo "outil absent : $outil ; test du bureau sauté"
        exit 77
    fi
done

# shellcheck source=SCRIPTDIR/../desktop/bureau.sh
source "$(dirname "${BASH_SOURCE[0]}")/../desktop/bureau.sh"
NOM=$(basename "$binaire")

# sauvegarde_entiere FICHIER : the file is one whole save: the section and its seven keys, in
# their order, each line ended by CR LF, nothing else.
sauvegarde_entiere()
{
    local fichier=$1 lignes i
    local -a attendu=(
        '^\[Calendrier\]$'
        '^FCPosition Gauche=-?[0-9]+$'
        '^FCPosition Sommet=-?[0-9]+$'
        '^Jour semaine=[0-6]$'
        '^MontreFeries=(True|False)$'
        '^Copyright=.+$'
        '^MontreAide=(True|False)$'
        '^MontreFiche=(True|False)$'
    )
    [[ -f $fichier ]] || return 1
    [[ $(tail -c 2 "$fichier" | od -An -tx1 | tr -d ' \n') == 0d0a ]] || return 1
    [[ $(LC_ALL=C grep -c $'\r$' "$fichier") == 8 && $(wc -l <"$fichier") == 8 ]] || return 1
    mapfile -t lignes < <(LC_ALL=C sed 's/\r$//' "$fichier")
    for i in "${!attendu[@]}"; do
        LC_ALL=C grep -Eq "${attendu[i]}" <<<"${lignes[i]}" || return 1
    done
}

# demarre_dorvane : a fresh copy on the desktop, its window shown and its icon docked; sets
# PID, FENETRE, ICONE.
demarre_dorvane()
{
    prepare_programme "$binaire"
    bureau_lance "$PROGRAMME"
    PID=$BUREAU_DERNIER_PID
    attends_icone "$NOM"
    attends_fenetre "$NOM"
    attends_etat_carte "$FENETRE" IsViewable
}

vivant_ou_echec()
{
    processus_vivant "$PID" || echec "Dorvane s'est arrêté : $1 (journal : $(tail -n 3 "$BUREAU_DERNIER_JOURNAL"))"
}

# echap_cache : Escape hides the window and saves.
echap_cache()
{
    rm -f "$PROGRAMME.INI"
    touche "$FENETRE" Escape
    attends_etat_carte "$FENETRE" IsUnMapped
    attends_que "$BUREAU_DELAI" "Échap n'enregistre pas les réglages" sauvegarde_entiere "$PROGRAMME.INI"
}

double_clic_montre()
{
    double_clic "$ICONE"
    attends_etat_carte "$FENETRE" IsViewable
}

cas_barre()
{
    echo "== la barre meurt et revient"
    bureau_demarre
    demarre_dorvane
    local ancienne=$ICONE
    redemarre_barre
    vivant_ou_echec "la barre a redémarré"
    attends_icone "$NOM"
    echo "icône $ancienne, puis $ICONE dans la nouvelle barre"
    echap_cache
    double_clic_montre
    echo "barre seule arrêtée : Dorvane reste en vie sans barre"
    arrete_processus "$BUREAU_PID_BARRE"
    attends_que "$BUREAU_DELAI" "l'icône reste affichée sans barre" _sans_icone
    sleep 0.5
    vivant_ou_echec "la barre s'est arrêtée"
    bureau_lance trayer --edge bottom --align right --widthtype request --height 24
    BUREAU_PID_BARRE=$BUREAU_DERNIER_PID
    attends_icone "$NOM"
    vivant_ou_echec "une barre est revenue"
    bureau_arrete
}

_sans_icone()
{
    ! icone_barre "$NOM"
}

cas_gestionnaire()
{
    echo "== le gestionnaire de fenêtres meurt, un autre le remplace"
    bureau_demarre
    demarre_dorvane
    local id_gestionnaire
    fenetre_du_gestionnaire >/dev/null || echec "pas de gestionnaire de fenêtres au départ"
    arrete_processus "$BUREAU_PID_GESTIONNAIRE"
    BUREAU_PID_GESTIONNAIRE=""
    attends_que "$BUREAU_DELAI" "le gestionnaire reste annoncé" _sans_gestionnaire
    vivant_ou_echec "le gestionnaire s'est arrêté"
    [[ $(etat_carte "$FENETRE") == IsViewable ]] || echec "la fenêtre disparaît avec le gestionnaire"
    echap_cache
    double_clic_montre

    bureau_lance openbox
    BUREAU_PID_GESTIONNAIRE=$BUREAU_DERNIER_PID
    attends_que "$BUREAU_DELAI" "le nouveau gestionnaire ne prend pas l'écran" fenetre_du_gestionnaire
    id_gestionnaire=$(fenetre_du_gestionnaire)
    attends_que "$BUREAU_DELAI" "le nouveau gestionnaire n'encadre pas la fenêtre" _fenetre_encadree
    echap_cache
    double_clic_montre

    echo "un autre gestionnaire prend la place (--replace)"
    local ancien=$BUREAU_PID_GESTIONNAIRE
    bureau_lance openbox --replace
    BUREAU_PID_GESTIONNAIRE=$BUREAU_DERNIER_PID
    attends_fin "$ancien"
    attends_que "$BUREAU_DELAI" "le gestionnaire de remplacement ne prend pas l'écran" _autre_gestionnaire "$id_gestionnaire"
    attends_que "$BUREAU_DELAI" "le gestionnaire de remplacement n'encadre pas la fenêtre" _fenetre_encadree
    vivant_ou_echec "le gestionnaire a été remplacé"
    echap_cache
    double_clic_montre
    bureau_arrete
}

# The window that a running manager names on the root window; the property outlives the
# manager, the window does not.
fenetre_du_gestionnaire()
{
    local id
    id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
    [[ -n $id ]] && xwininfo -id "$id" >/dev/null 2>&1 && echo "$id"
}

_sans_gestionnaire()
{
    ! fenetre_du_gestionnaire
}

_autre_gestionnaire()
{
    local id
    id=$(fenetre_du_gestionnaire) && [[ $id != "$1" ]]
}

_fenetre_encadree()
{
    [[ $(cadre "$FENETRE") != "0 0 0 0" && $(etat_carte "$FENETRE") == IsViewable ]]
}

# The X server dies: Qt ends the program on the broken connection. No close request runs, so
# the settings file stays exactly as the last save left it, or absent when there was none.
cas_serveur()
{
    local avec_sauvegarde empreinte
    for avec_sauvegarde in 0 1; do
        echo "== le serveur X meurt ($( ((avec_sauvegarde)) && echo après une sauvegarde || echo sans sauvegarde))"
        bureau_demarre
        demarre_dorvane
        empreinte=absent
        if ((avec_sauvegarde)); then
            xdotool windowmove "$FENETRE" 300 200
            echap_cache
            double_clic_montre
            empreinte=$(sha1sum <"$PROGRAMME.INI")
        fi
        local dossier=$DOSSIER_PROGRAMME fichier=$PROGRAMME.INI
        tue "$BUREAU_PID_XVFB"
        attends_fin "$PID"
        echo "Dorvane s'arrête avec le code $BUREAU_CODE_SORTIE ($(tail -n 1 "$BUREAU_DERNIER_JOURNAL"))"
        ((BUREAU_CODE_SORTIE < 128)) || echec "Dorvane meurt d'un signal ($BUREAU_CODE_SORTIE) quand le serveur X disparaît"
        if [[ $empreinte == absent ]]; then
            [[ ! -e $fichier ]] || echec "un fichier de réglages est apparu sans demande de fermeture"
        else
            [[ $(sha1sum <"$fichier") == "$empreinte" ]] || echec "le fichier de réglages a changé"
        fi
        local restes
        restes=$(find "$dossier" -mindepth 1 ! -name "$NOM" ! -name "$NOM.INI" | wc -l)
        ((restes == 0)) || echec "fichiers laissés dans le dossier du programme : $(ls -A "$dossier")"
        bureau_arrete
    done
}

# The real program killed at random instants after Escape, around its save: whatever the
# instant, the settings file is missing (the first save had not happened) or whole. The instants
# spread evenly from 0 to twice the time one Escape takes to be saved, measured here first, so
# that kills land both before and after the save; the case fails unless both happened.
cas_sauvegarde()
{
    local morts=${MORTS_SAUVEGARDE:-30} n avant apres delai debut duree_us
    ((morts >= 2)) || echec "MORTS_SAUVEGARDE : au moins 2"
    local -A issues=([avant]=0 [apres]=0)
    echo "== Dorvane tué juste après Échap, $morts fois"
    # No window manager: the case is about the file, and launches this close together make a
    # window manager's own pace part of the test.
    bureau_demarre --sans-gestionnaire
    prepare_programme "$binaire"

    # One Escape until the file is written, as this build on this machine takes it now.
    bureau_lance "$PROGRAMME"
    PID=$BUREAU_DERNIER_PID
    attends_fenetre "$NOM"
    attends_etat_carte "$FENETRE" IsViewable
    xdotool windowfocus --sync "$FENETRE" || echec "xdotool windowfocus"
    debut=$(date +%s%N)
    xdotool key --clearmodifiers Escape || echec "xdotool key"
    # Polled without a pause: a save takes about a millisecond, a pause would be the measure.
    local fin=$((SECONDS + BUREAU_DELAI))
    until [[ -e $PROGRAMME.INI ]]; do
        ((SECONDS < fin)) || echec "Échap n'enregistre pas les réglages (après $BUREAU_DELAI s)"
    done
    duree_us=$((($(date +%s%N) - debut) / 1000))
    attends_que "$BUREAU_DELAI" "Échap n'enregistre pas une sauvegarde entière" sauvegarde_entiere "$PROGRAMME.INI"
    tue "$PID"
    echo "Échap enregistré en $duree_us µs : morts tirées entre 0 et $((2 * duree_us)) µs après la touche"

    for ((n = 1; n <= morts; n++)); do
        avant=$(sha1sum 2>/dev/null <"$PROGRAMME.INI" || echo absent)
        bureau_lance "$PROGRAMME"
        PID=$BUREAU_DERNIER_PID
        attends_fenetre "$NOM"
        attends_etat_carte "$FENETRE" IsViewable
        # A new place each time, so that each save differs from the one before.
        xdotool windowmove --sync "$FENETRE" $((100 + 7 * n)) $((100 + 5 * n)) || echec "xdotool windowmove"
        xdotool windowfocus --sync "$FENETRE" || echec "xdotool windowfocus"
        # The key goes out (XTEST, to the focused window) while the kill is on its way.
        local us=$(((n - 1) * 2 * duree_us / (morts - 1)))
        delai=$(printf '%d.%06d' $((us / 1000000)) $((us % 1000000)))
        xdotool key --clearmodifiers Escape 2>/dev/null &
        local envoi=$!
        sleep "$delai"
        tue "$PID"
        wait "$envoi" || true
        if [[ -e $PROGRAMME.INI ]]; then
            sauvegarde_entiere "$PROGRAMME.INI" ||
                echec "après la mort n° $n (${delai} s après Échap), le fichier n'est pas une sauvegarde entière : $(od -c "$PROGRAMME.INI" | head -5)"
        fi
        apres=$(sha1sum 2>/dev/null <"$PROGRAMME.INI" || echo absent)
        if [[ $apres == "$avant" ]]; then
            issues[avant]=$((issues[avant] + 1))
        else
            issues[apres]=$((issues[apres] + 1))
        fi
    done
    # A kill between QSaveFile's link of its finished file and the rename leaves that file
    # under a temporary name: a whole save too, which nothing reads.
    local reste
    for reste in "$DOSSIER_PROGRAMME/$NOM.INI".*; do
        [[ -e $reste ]] || continue
        sauvegarde_entiere "$reste" || echec "fichier temporaire abîmé : $reste"
    done
    echo "$morts morts : ${issues[avant]} avant la sauvegarde, ${issues[apres]} après ; dossier : $(ls -A "$DOSSIER_PROGRAMME" | tr '\n' ' ')"
    ((issues[avant] > 0)) || echec "aucune mort n'a précédé la sauvegarde : le cas n'a rien tué pendant qu'elle se préparait"
    ((issues[apres] > 0)) || echec "aucune mort n'a suivi la sauvegarde : le cas n'a jamais laissé finir une sauvegarde"
    bureau_arrete
}

# tue PID : SIGKILL, and waits until PID is gone. The shell is told to forget the job first,
# or it reports each kill on the test's output.
tue()
{
    disown "$1" 2>/dev/null || true
    kill -KILL "$1" 2>/dev/null || true
    attends_que "$BUREAU_DELAI" "le processus $1 survit à SIGKILL" _bureau_termine "$1"
    arrete_processus "$1"
}

for c in "${cas[@]}"; do
    case $c in
    barre | gestionnaire | serveur | sauvegarde) "cas_$c" ;;
    *) echec "cas inconnu : $c" ;;
    esac
done
echo "pannes du bureau : tout va bien"
