/* Types keys into KWin through its fake input protocol, the way wtype does through a virtual
 * keyboard elsewhere: KWin has no virtual keyboard protocol. The keys are evdev codes of the us
 * layout and go through KWin's input filters as a real keyboard's do, its input method first.
 * Usage: kwinkeys [TEXT | -k KEY | -d MS | -s MS]...
 *   TEXT   its Latin letters one by one, capitals with Shift held
 *   -k KEY a named key: Return or BackSpace
 *   -d MS  the time between keys from here on (0 at the start)
 *   -s MS  a pause
 * Reaches the compositor that WAYLAND_DISPLAY names. */
#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input *fake_input;

static void add_global(void *data, struct wl_registry *registry, uint32_t name,
                       const char *interface, uint32_t version)
{
    (void)data;
    /* keyboard_key came with version 4. */
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void remove_global(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {add_global, remove_global};

static void pause_ms(long ms)
{
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&wait, NULL);
}

static struct wl_display *display;

/* Sends a press or a release and waits until KWin has read it, so that the time between keys
 * is the time KWin sees between them. */
static int send_key(uint32_t code, uint32_t state)
{
    org_kde_kwin_fake_input_keyboard_key(fake_input, code, state);
    return wl_display_roundtrip(display) < 0 ? -1 : 0;
}

static int stroke(uint32_t code, int shifted, long delay)
{
    if (shifted && send_key(KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_PRESSED) < 0)
        return -1;
    if (send_key(code, WL_KEYBOARD_KEY_STATE_PRESSED) < 0 ||
        send_key(code, WL_KEYBOARD_KEY_STATE_RELEASED) < 0)
        return -1;
    if (shifted && send_key(KEY_LEFTSHIFT, WL_KEYBOARD_KEY_STATE_RELEASED) < 0)
        return -1;
    pause_ms(delay);
    return 0;
}

/* The evdev codes of the letters a to z on the us layout. */
static const uint32_t letters[26] = {
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
    KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
};

static int named(const char *name, uint32_t *code)
{
    if (strcmp(name, "Return") == 0)
        *code = KEY_ENTER;
    else if (strcmp(name, "BackSpace") == 0)
        *code = KEY_BACKSPACE;
    else
        return -1;
    return 0;
}

/* Leaves nothing of the client behind (the sanitizer build looks), and returns STATUS. */
static int finish(int status)
{
    if (fake_input)
        org_kde_kwin_fake_input_destroy(fake_input);
    wl_display_disconnect(display);
    return status;
}

int main(int argc, char **argv)
{
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "kwinkeys: cannot reach the Wayland compositor\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    if (!fake_input) {
        fprintf(stderr,
                "kwinkeys: the compositor offers no org_kde_kwin_fake_input of version 4\n");
        return finish(1);
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "kwinkeys", "typing test keys");

    long delay = 0;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if ((strcmp(arg, "-d") == 0 || strcmp(arg, "-s") == 0 || strcmp(arg, "-k") == 0) &&
            i + 1 == argc) {
            fprintf(stderr, "kwinkeys: %s needs a value\n", arg);
            return finish(2);
        }
        if (strcmp(arg, "-d") == 0) {
            delay = strtol(argv[++i], NULL, 10);
        } else if (strcmp(arg, "-s") == 0) {
            pause_ms(strtol(argv[++i], NULL, 10));
        } else if (strcmp(arg, "-k") == 0) {
            uint32_t code;
            if (named(argv[++i], &code) < 0) {
                fprintf(stderr, "kwinkeys: no key named %s\n", argv[i]);
                return finish(2);
            }
            if (stroke(code, 0, delay) < 0)
                goto lost;
        } else {
            for (const char *c = arg; *c; ++c) {
                int shifted = *c >= 'A' && *c <= 'Z';
                int lower = shifted ? *c - 'A' + 'a' : *c;
                if (lower < 'a' || lower > 'z') {
                    fprintf(stderr, "kwinkeys: cannot type '%c'\n", *c);
                    return finish(2);
                }
                if (stroke(letters[lower - 'a'], shifted, delay) < 0)
                    goto lost;
            }
        }
    }
    return finish(0);

lost:
    fprintf(stderr, "kwinkeys: lost the connection to the compositor\n");
    return finish(1);
}
