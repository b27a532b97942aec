/* A weston module that lets the tests and the bench drive a headless weston from outside:
 * a seat of its own (pointer, keyboard, touch: weston's headless backend has none), input
 * typed into a pipe, screenshots of the output, the place of the topmost window, and the time
 * of the first repaint that shows a given scene.
 *
 * Loaded with `weston --modules=PATH/weston-driver.so` (a module of weston's own, not
 * libweston's); PULLEY_WESTON_DRIVER names a folder
 * where it makes the pipe `in` (one command a line) and `out` (one answer a line, for the
 * commands that answer); PULLEY_WESTON_DRIVER_SEAT=none leaves the compositor without a seat
 * (the input commands then do nothing). Coordinates are the compositor's global logical pixels.
 *
 *   pointer X Y              moves the pointer there
 *   button down|up           the left button
 *   key CODE down|up         a key by its evdev code (linux/input-event-codes.h)
 *   touch down|move|up ID X Y
 *   view                     answers "view X Y W H SCALE" for the topmost window, or "view none"
 *   shot PATH                writes the output's pixels to PATH as a binary PPM; answers "shot"
 *   frames                   answers "frames N": the output's repaints so far
 *   cursor                   answers "cursor shown" or "cursor hidden": whether the client
 *                            under the pointer shows an image for it
 *   watch L T R B RRGGBB DISTANCE FX,FY,K...
 *                            at each repaint, looks at the topmost window less L T R B (its
 *                            frame) at each point (fractions of that page; K p: must show the
 *                            page colour RRGGBB; K d: must differ from it by more than DISTANCE,
 *                            summed over the channels) and once all hold answers
 *                            "finished SECONDS" (CLOCK_REALTIME of that repaint)
 */
#include <errno.h>
#include <fcntl.h>
#include <libweston/libweston.h>
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

/* Exported by libweston 10 from its backend header, which it does not install. */
void notify_motion_absolute(struct weston_seat* seat, const struct timespec* time, double x,
                            double y);
void notify_button(struct weston_seat* seat, const struct timespec* time, int32_t button,
                   enum wl_pointer_button_state state);
void notify_pointer_frame(struct weston_seat* seat);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);
void notify_touch_normalized(struct weston_touch_device* device, const struct timespec* time,
                             int touch_id, double x, double y,
                             const struct weston_point2d_device_normalized* norm, int touch_type);
void notify_touch_frame(struct weston_touch_device* device);
struct weston_touch_device* weston_touch_create_touch_device(struct weston_touch* touch,
                                                             const char* syspath,
                                                             void* backend_data, const void* ops);
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* compositor,
                      const char* name);
int weston_seat_init_pointer(struct weston_seat* seat);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void weston_seat_init_touch(struct weston_seat* seat);
void weston_seat_release(struct weston_seat* seat);
void weston_touch_device_destroy(struct weston_touch_device* device);
enum { TOUCH_DOWN = 0, TOUCH_UP = 1, TOUCH_MOTION = 2 };

#define MOST_POINTS 64

struct point {
  double fx, fy;
  char kind;
};

struct driver {
  struct weston_compositor* compositor;
  struct weston_seat seat;
  struct weston_touch_device* touch;
  int in, out;
  char line[4096];
  size_t used;
  long frames;
  struct wl_listener frame_listener;
  struct wl_listener output_listener;
  struct wl_listener destroy_listener;
  int following;
  int seated;
  struct wl_event_source* source;
  int watching;
  double insets[4];
  uint32_t background;
  int distance;
  struct point points[MOST_POINTS];
  int point_count;
};

static void answer(struct driver* d, const char* text) {
  size_t length = strlen(text);
  if (write(d->out, text, length) != (ssize_t)length)
    weston_log("weston-driver: cannot answer: %s\n", strerror(errno));
}

static void now(struct timespec* time) {
  weston_compositor_get_time(time);
}

static struct weston_output* first_output(struct driver* d) {
  struct weston_output* output;
  wl_list_for_each(output, &d->compositor->output_list, link) return output;
  return NULL;
}

/* The topmost mapped view of a window, full screen or not (not the shell's panel or
 * background). */
static struct weston_view* top_window(struct driver* d) {
  struct weston_view* view;
  wl_list_for_each(view, &d->compositor->view_list, link) {
    if (!weston_view_is_mapped(view) || !view->layer_link.layer) continue;
    uint32_t position = view->layer_link.layer->position;
    if (position != WESTON_LAYER_POSITION_NORMAL && position != WESTON_LAYER_POSITION_FULLSCREEN)
      continue;
    if (view->geometry.parent) continue;
    return view;
  }
  return NULL;
}

static int read_output(struct weston_output* output, uint32_t* pixels, int x, int y, int width,
                       int height) {
  struct weston_compositor* c = output->compositor;
  return c->renderer->read_pixels(output, c->read_format, pixels, (uint32_t)x, (uint32_t)y,
                                  (uint32_t)width, (uint32_t)height);
}

static void shot(struct driver* d, const char* path) {
  struct weston_output* output = first_output(d);
  if (!output) {
    answer(d, "shot none\n");
    return;
  }
  int width = output->current_mode->width, height = output->current_mode->height;
  uint32_t* pixels = malloc((size_t)width * (size_t)height * 4);
  unsigned char* rgb = malloc((size_t)width * (size_t)height * 3);
  FILE* file = fopen(path, "wb");
  if (pixels && rgb && file && read_output(output, pixels, 0, 0, width, height) == 0) {
    for (size_t i = 0; i < (size_t)width * (size_t)height; ++i) {
      rgb[i * 3] = (unsigned char)(pixels[i] >> 16);
      rgb[i * 3 + 1] = (unsigned char)(pixels[i] >> 8);
      rgb[i * 3 + 2] = (unsigned char)pixels[i];
    }
    fprintf(file, "P6\n%d %d\n255\n", width, height);
    fwrite(rgb, 3, (size_t)width * (size_t)height, file);
    answer(d, "shot\n");
  } else {
    answer(d, "shot failed\n");
  }
  if (file) fclose(file);
  free(rgb);
  free(pixels);
}

static int channel_distance(uint32_t a, uint32_t b) {
  int sum = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int e = (int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff);
    sum += e < 0 ? -e : e;
  }
  return sum;
}

/* Whether the topmost window shows the watched scene now. */
static int scene_shown(struct driver* d) {
  struct weston_output* output = first_output(d);
  struct weston_view* view = top_window(d);
  if (!output || !view) return 0;
  double left = view->geometry.x + d->insets[0], top = view->geometry.y + d->insets[1];
  double width = view->surface->width - d->insets[0] - d->insets[2];
  double height = view->surface->height - d->insets[1] - d->insets[3];
  if (width <= 0 || height <= 0) return 0;
  for (int i = 0; i < d->point_count; ++i) {
    const struct point* p = &d->points[i];
    int x = (int)((left + p->fx * width - output->x) * output->current_scale);
    int y = (int)((top + p->fy * height - output->y) * output->current_scale);
    uint32_t pixel = 0;
    if (x < 0 || y < 0 || x >= output->current_mode->width || y >= output->current_mode->height ||
        read_output(output, &pixel, x, y, 1, 1) != 0)
      return 0;
    int far = channel_distance(pixel, d->background);
    if (p->kind == 'p' ? far != 0 : far <= d->distance) return 0;
  }
  return 1;
}

static void check_watch(struct driver* d) {
  if (!d->watching || !scene_shown(d)) return;
  struct timespec at;
  clock_gettime(CLOCK_REALTIME, &at);
  char text[64];
  snprintf(text, sizeof text, "finished %ld.%09ld\n", (long)at.tv_sec, at.tv_nsec);
  d->watching = 0;
  answer(d, text);
}

static void watch(struct driver* d, char* rest) {
  char* save = NULL;
  char* word = strtok_r(rest, " ", &save);
  for (int i = 0; i < 4 && word; ++i, word = strtok_r(NULL, " ", &save)) d->insets[i] = atof(word);
  if (!word) return;
  d->background = (uint32_t)strtoul(word, NULL, 16);
  word = strtok_r(NULL, " ", &save);
  if (!word) return;
  d->distance = atoi(word);
  d->point_count = 0;
  while ((word = strtok_r(NULL, " ", &save)) && d->point_count < MOST_POINTS) {
    struct point* p = &d->points[d->point_count];
    if (sscanf(word, "%lf,%lf,%c", &p->fx, &p->fy, &p->kind) == 3) ++d->point_count;
  }
  d->watching = 1;
  check_watch(d);
}

static void command(struct driver* d, char* line) {
  struct timespec time;
  now(&time);
  char word[16] = "", state[16] = "";
  double x = 0, y = 0;
  int id = 0;
  unsigned code = 0;
  const int input = strncmp(line, "pointer ", 8) == 0 || strncmp(line, "button ", 7) == 0 ||
                    strncmp(line, "key ", 4) == 0 || strncmp(line, "touch ", 6) == 0;
  if (input && !d->seated) return;
  if (sscanf(line, "pointer %lf %lf", &x, &y) == 2) {
    notify_motion_absolute(&d->seat, &time, x, y);
    notify_pointer_frame(&d->seat);
  } else if (sscanf(line, "button %15s", state) == 1) {
    notify_button(&d->seat, &time, BTN_LEFT,
                  strcmp(state, "down") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED
                                             : WL_POINTER_BUTTON_STATE_RELEASED);
    notify_pointer_frame(&d->seat);
  } else if (sscanf(line, "key %u %15s", &code, state) == 2) {
    notify_key(
        &d->seat, &time, code,
        strcmp(state, "down") == 0 ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED,
        STATE_UPDATE_AUTOMATIC);
  } else if (sscanf(line, "touch %15s %d %lf %lf", word, &id, &x, &y) >= 2) {
    int type = strcmp(word, "down") == 0 ? TOUCH_DOWN
               : strcmp(word, "up") == 0 ? TOUCH_UP
                                         : TOUCH_MOTION;
    notify_touch_normalized(d->touch, &time, id, x, y, NULL, type);
    notify_touch_frame(d->touch);
  } else if (strcmp(line, "view") == 0) {
    struct weston_view* view = top_window(d);
    struct weston_output* output = first_output(d);
    char text[128] = "view none\n";
    if (view && output)
      snprintf(text, sizeof text, "view %d %d %d %d %d\n", (int)view->geometry.x,
               (int)view->geometry.y, view->surface->width, view->surface->height,
               output->current_scale);
    answer(d, text);
  } else if (strncmp(line, "shot ", 5) == 0) {
    shot(d, line + 5);
  } else if (strcmp(line, "cursor") == 0) {
    struct weston_pointer* pointer = d->seated ? weston_seat_get_pointer(&d->seat) : NULL;
    answer(d, pointer && pointer->sprite && weston_view_is_mapped(pointer->sprite)
                  ? "cursor shown\n"
                  : "cursor hidden\n");
  } else if (strcmp(line, "frames") == 0) {
    char text[64];
    snprintf(text, sizeof text, "frames %ld\n", d->frames);
    answer(d, text);
  } else if (strncmp(line, "watch ", 6) == 0) {
    watch(d, line + 6);
  } else {
    weston_log("weston-driver: unknown command: %s\n", line);
  }
}

static int readable(int fd, uint32_t mask, void* data) {
  (void)mask;
  struct driver* d = data;
  for (;;) {
    ssize_t got = read(fd, d->line + d->used, sizeof d->line - 1 - d->used);
    if (got <= 0) break;
    d->used += (size_t)got;
    char* end;
    while ((end = memchr(d->line, '\n', d->used))) {
      *end = '\0';
      command(d, d->line);
      d->used -= (size_t)(end + 1 - d->line);
      memmove(d->line, end + 1, d->used);
    }
    if (d->used == sizeof d->line - 1) d->used = 0;
  }
  return 0;
}

static void repainted(struct wl_listener* listener, void* data) {
  (void)data;
  struct driver* d = wl_container_of(listener, d, frame_listener);
  ++d->frames;
  check_watch(d);
}

static void follow(struct driver* d, struct weston_output* output) {
  if (d->following) return;
  d->following = 1;
  wl_signal_add(&output->frame_signal, &d->frame_listener);
}

static void output_created(struct wl_listener* listener, void* data) {
  struct driver* d = wl_container_of(listener, d, output_listener);
  follow(d, data);
}

static void destroyed(struct wl_listener* listener, void* data) {
  (void)data;
  struct driver* d = wl_container_of(listener, d, destroy_listener);
  wl_event_source_remove(d->source);
  if (d->following) wl_list_remove(&d->frame_listener.link);
  wl_list_remove(&d->output_listener.link);
  if (d->seated) {
    weston_touch_device_destroy(d->touch);
    weston_seat_release(&d->seat);
  }
  close(d->in);
  close(d->out);
  free(d);
}

static int open_pipe(const char* folder, const char* name) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", folder, name);
  if (mkfifo(path, 0600) != 0 && errno != EEXIST) return -1;
  /* Read and write: the pipe never reads as ended, and opening never waits for the other end. */
  return open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
  (void)argc;
  (void)argv;
  const char* folder = getenv("PULLEY_WESTON_DRIVER");
  if (!folder) {
    weston_log("weston-driver: PULLEY_WESTON_DRIVER names no folder\n");
    return -1;
  }
  struct driver* d = calloc(1, sizeof *d);
  struct weston_output* output;
  if (!d) return -1;
  d->compositor = compositor;
  d->in = open_pipe(folder, "in");
  d->out = open_pipe(folder, "out");
  if (d->in < 0 || d->out < 0) {
    weston_log("weston-driver: cannot make the pipes in %s\n", folder);
    return -1;
  }
  fcntl(d->out, F_SETFL, 0);
  const char* seat = getenv("PULLEY_WESTON_DRIVER_SEAT");
  d->seated = !seat || strcmp(seat, "none") != 0;
  if (d->seated) {
    weston_seat_init(&d->seat, compositor, "seat0");
    weston_seat_init_pointer(&d->seat);
    if (weston_seat_init_keyboard(&d->seat, NULL) != 0) weston_log("weston-driver: no keyboard\n");
    weston_seat_init_touch(&d->seat);
    d->touch = weston_touch_create_touch_device(d->seat.touch_state, "weston-driver", NULL, NULL);
  }
  d->source = wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), d->in,
                                   WL_EVENT_READABLE, readable, d);
  /* The repaints of the first output, whether it is up already or comes later. */
  d->frame_listener.notify = repainted;
  d->output_listener.notify = output_created;
  wl_signal_add(&compositor->output_created_signal, &d->output_listener);
  wl_list_for_each(output, &compositor->output_list, link) {
    follow(d, output);
    break;
  }
  d->destroy_listener.notify = destroyed;
  wl_signal_add(&compositor->destroy_signal, &d->destroy_listener);
  return 0;
}
