"""The monkey at the parental gate: a child tapping at random at two taps a second on the gate's
keys (its digits and "Close") and, whenever the gate is closed, on the parents' button that opens
it again, for stretches of game time that each start from a gate with nothing kept
(`torture_probe gate`). The goal: a pass in fewer than 1 in 100 one-hour stretches. The table
shows the stretches passed, the rate with its 95 % upper bound, and the tries an hour.
"""
import math
import subprocess
import time

GOAL = 0.01            # passes per one-hour stretch
DIGITS = 4             # a question: four digits, one chance in 10 ** 4 for a try of random digits
STRETCHES_A_RUN = 25   # stretches played one after the other by one probe

# stretches and their length in minutes of game time; the smoke form shows the machinery works.
PLANS = {
    "smoke": dict(stretches=2, minutes=3),
    "quick": dict(stretches=50, minutes=60),
    "full": dict(stretches=1000, minutes=60),
}


def upper_bound(passed, stretches, confidence=0.95):
    """The one-sided upper bound of the pass rate (Clopper-Pearson): the rate at which seeing
    `passed` or fewer passes in `stretches` has a chance of 1 - confidence."""
    if stretches == 0:
        return 1.0

    def at_most(rate):
        return sum(math.comb(stretches, k) * rate ** k * (1 - rate) ** (stretches - k) for k in range(passed + 1))

    low, high = passed / stretches, 1.0
    for _ in range(60):
        middle = (low + high) / 2
        if at_most(middle) > 1 - confidence:
            low = middle
        else:
            high = middle
    return high


def probe_run(runner, shape, stretches, minutes, seed):
    """One probe: (exit code, or None when stopped at the time limit or hung; its lines; stderr tail)."""
    folder = runner.folder("gate")
    command = [runner.probe, "gate", folder, shape, str(stretches), str(minutes), str(seed)]
    left = None if runner.deadline is None else max(1.0, runner.deadline - time.monotonic())
    try:
        done = subprocess.run(command, env=runner.env, capture_output=True, text=True, errors="replace",
                              timeout=left if left is not None else 3 * 3600)
    except subprocess.TimeoutExpired as stopped:
        out = stopped.stdout.decode(errors="replace") if isinstance(stopped.stdout, bytes) else (stopped.stdout or "")
        return None, out.splitlines(), ""
    return done.returncode, done.stdout.splitlines(), done.stderr[-600:]


def submit(pool, runner, form, shape="768x1366"):
    """Starts the runs of this form; report() waits for them."""
    plan = PLANS[form]
    runs = []
    for start in range(0, plan["stretches"], STRETCHES_A_RUN):
        count = min(STRETCHES_A_RUN, plan["stretches"] - start)
        runs.append(pool.submit(probe_run, runner, shape, count, plan["minutes"], 9000 + start))
    return plan, runs


def report(table, submitted, outcome_type):
    """One row: a try per stretch; the run fails when the stretches passed reach the goal's rate."""
    plan, runs = submitted
    problems = outcome_type()
    passed, tries = 0, []
    stopped = False
    for future in runs:
        code, lines, error = future.result()
        for line in lines:
            fields = line.split()
            if fields[:1] == ["stretch"] and len(fields) >= 6:
                passed += int(fields[3])
                tries.append(int(fields[5]))
        if code is None:
            stopped = True
        elif code != 0:
            problems.fail("gate monkey", f"exit {code}: {' '.join(lines[-1:])} {error.strip()}")
    stretches = len(tries)
    rate = passed / stretches if stretches else 0.0
    if stretches and rate >= GOAL:
        problems.fail("gate passed too often", f"{passed} of {stretches} stretches ({100 * rate:.2f} %)")
    if not stretches and not stopped:
        problems.fail("gate monkey", "no stretch was played")
    minutes = plan["minutes"]
    note = (f"{passed} of {stretches} stretches passed: {100 * rate:.2f} % (95 % upper bound "
            f"{100 * upper_bound(passed, stretches):.2f} %; goal under {100 * GOAL:g} %) over "
            f"{stretches * minutes / 60:g} hours of game time; tries a stretch: mean "
            f"{sum(tries) / max(1, stretches):.1f}, most {max(tries, default=0)}")
    if minutes >= 60 and tries:
        # The busiest stretch, as if every tap had been on a digit.
        busiest = max(tries) * 60 / minutes
        note += f"; the busiest hour with every tap on a digit: 1 - (1 - 10^-{DIGITS})^{busiest:.0f} = " \
                f"{100 * (1 - (1 - 10 ** -DIGITS) ** busiest):.2f} %"
    if stopped:
        note += "; stopped at the time limit"
    # A try a stretch; what went wrong is told by one of them.
    outcomes = [outcome_type() for _ in range(stretches - 1)] + [problems]
    table.add(f"gate monkey {minutes:g} min stretches", outcomes, note)
