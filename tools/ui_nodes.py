"""The shape of an interface node in the data, shared by the scripts that write interface
templates: a rectangle and a named node with its components and children."""


def rect(amin, amax, size=(0, 0), pos=(0, 0), pivot=(0.5, 0.5)):
    return {"type": "UiRect", "anchorMin": list(amin), "anchorMax": list(amax),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def node(name, components, children=(), node_id=None, active=True):
    n = {"name": name}
    if node_id:
        n["id"] = node_id
    if not active:
        n["active"] = False
    n["components"] = list(components)
    if children:
        n["children"] = list(children)
    return n
