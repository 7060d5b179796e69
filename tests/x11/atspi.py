"""What a screen reader sees of a running program, read over AT-SPI.

    atspi.py tree PID       every object of the program's windows, one a line:
                            depth, role name, name and states, tab-separated
    atspi.py items PID NAME the names of the entries of the list called NAME
    atspi.py press PID NAME does the "press" action of the button called NAME

Run with Debian's python3 (python3-pyatspi) on the test's own session bus. Exit
status 2 when the program is not (yet) on the accessibility bus.
"""

import sys

import pyatspi


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def states(node):
    names = []
    for state in node.getState().getStates():
        names.append(pyatspi.stateToString(state) if hasattr(pyatspi, "stateToString") else str(state))
    return ",".join(sorted(n.replace("STATE_", "").lower() for n in names))


def find(app, name, roles):
    for _, node in walk(app):
        if node.name == name and node.getRoleName() in roles:
            return node
    return None


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if app is None:
        sys.exit(2)
    if command == "tree":
        for depth, node in walk(app):
            print(f"{depth}\t{node.getRoleName()}\t{node.name}\t{states(node)}")
    elif command == "items":
        lists = find(app, sys.argv[3], ("list", "list box", "tree", "table"))
        if lists is None:
            sys.exit(3)
        for _, node in walk(lists):
            if node is not lists and node.getRoleName() in ("list item", "table cell", "tree item"):
                print(node.name)
    elif command == "press":
        button = find(app, sys.argv[3], ("push button",))
        if button is None:
            sys.exit(3)
        action = button.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for i, name in enumerate(names):
            if name.lower() == "press":
                action.doAction(i)
                return
        sys.exit(f"no press action, only: {names}")
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main()
