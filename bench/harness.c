/* Runs the floor program and vexel alternately, each with the session
 * document on standard input, and reports median wall times, the median of
 * the per-pair ratios and the peak resident memory.
 *
 * usage: harness [--touch FILE]... RUNS SESSION_FILE FLOOR [ARGS...] -- VEXEL [ARGS...]
 *
 * The floor may take arguments too, so two builds of vexel can be compared
 * with one of them as the floor.
 *
 * Every --touch FILE has its modification time set to now before each vexel
 * run, outside the timed interval: cache files that vexel trusts for a few
 * seconds only stay fresh however long the benchmark lasts.
 *
 * Linked statically so that its own pages stay few: a child started by
 * posix_spawn shares the harness's memory until it executes, and the kernel
 * counts that memory in the child's peak resident size. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>

extern char** environ;

enum { k_max_runs = 100000, k_warm_up = 20, k_max_touched = 16 };

static double g_floor_ms[k_max_runs];
static double g_vexel_ms[k_max_runs];
static double g_ratio[k_max_runs];
static const char* g_touched[k_max_touched];
static int g_touched_count;

struct Outcome {
  double ms;
  long max_rss_kb;
};

static struct Outcome run_once(char* const argv[], const char* session) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, session, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, NULL, argv, environ) != 0) {
    fprintf(stderr, "harness: cannot start %s\n", argv[0]);
    exit(2);
  }
  int status;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) {
    perror("harness: wait4");
    exit(2);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "harness: %s failed (status %d)\n", argv[0], status);
    exit(2);
  }
  struct Outcome outcome = {(end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) / 1e6, usage.ru_maxrss};
  return outcome;
}

static void touch_files(void) {
  for (int i = 0; i < g_touched_count; ++i) {
    /* A missing file would turn every run into a cache miss: stop rather than report it. */
    if (utimensat(AT_FDCWD, g_touched[i], NULL, 0) != 0) {
      fprintf(stderr, "harness: cannot touch %s: %s\n", g_touched[i], strerror(errno));
      exit(2);
    }
  }
}

/* Runs vexel with the touched files made fresh first. */
static struct Outcome run_vexel(char* const argv[], const char* session) {
  touch_files();
  return run_once(argv, session);
}

static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* values, int count) {
  qsort(values, count, sizeof *values, by_value);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

int main(int argc, char** argv) {
  while (argc > 2 && strcmp(argv[1], "--touch") == 0) {
    if (g_touched_count == k_max_touched) {
      fprintf(stderr, "harness: at most %d files to touch\n", k_max_touched);
      return 2;
    }
    g_touched[g_touched_count++] = argv[2];
    argc -= 2;
    argv += 2;
  }
  int separator = 4;
  while (separator < argc && strcmp(argv[separator], "--") != 0) ++separator;
  if (separator + 1 >= argc) {
    fprintf(stderr, "usage: harness [--touch FILE]... RUNS SESSION_FILE FLOOR [ARGS...] -- VEXEL [ARGS...]\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  if (runs < 1 || runs > k_max_runs) {
    fprintf(stderr, "harness: RUNS must be 1 to %d\n", k_max_runs);
    return 2;
  }
  const char* session = argv[2];
  argv[separator] = NULL; /* ends the floor's argument list */
  char** floor_argv = argv + 3;
  char** vexel_argv = argv + separator + 1;

  long floor_rss = 0, vexel_rss = 0;
  for (int i = -k_warm_up; i < runs; ++i) {
    /* Alternate which program goes first, so neither always runs on a warmer machine. */
    struct Outcome floor, vexel;
    if (i % 2 == 0) {
      floor = run_once(floor_argv, session);
      vexel = run_vexel(vexel_argv, session);
    } else {
      vexel = run_vexel(vexel_argv, session);
      floor = run_once(floor_argv, session);
    }
    if (i < 0) continue;
    g_floor_ms[i] = floor.ms;
    g_vexel_ms[i] = vexel.ms;
    g_ratio[i] = vexel.ms / floor.ms;
    if (floor.max_rss_kb > floor_rss) floor_rss = floor.max_rss_kb;
    if (vexel.max_rss_kb > vexel_rss) vexel_rss = vexel.max_rss_kb;
  }

  printf("  runs                  %d pairs (after %d warm-up pairs)\n", runs, k_warm_up);
  printf("  floor median          %.3f ms\n", median(g_floor_ms, runs));
  printf("  vexel median          %.3f ms\n", median(g_vexel_ms, runs));
  printf("  median ratio          %.2fx\n", median(g_ratio, runs));
  printf("  vexel peak RSS        %.2f MB\n", vexel_rss / 1024.0);
  printf("  floor peak RSS        %.2f MB (the harness's share of every figure is at most this)\n", floor_rss / 1024.0);
  return 0;
}
