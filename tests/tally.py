"""The pass/fail count the command-line test runners share: each case
reports its problems (none when it passed), and the summary line and exit
status come out the same for every runner."""


class Tally:
    def __init__(self):
        self.passed = self.failed = 0

    def record(self, name, problems):
        if problems:
            self.failed += 1
            print("FAIL", name)
            for problem in problems:
                print("   ", problem)
        else:
            self.passed += 1

    def finish(self):
        """Prints the summary; the exit status for the runner."""
        print(f"{self.passed} passed, {self.failed} failed")
        return 1 if self.failed else 0
