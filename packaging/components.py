#!/usr/bin/env python3
"""Reads packaging/components.tsv, the one list of what each package carries, and writes
what the packages owe from it, so that none of them can drift from the list:

  components.py licence COMPONENT         its SPDX licence expression
  components.py texts PACKAGE             the licence files PACKAGE carries, one a line
  components.py licenses PACKAGE DIR      those files, and README.txt naming whose each is, into DIR
  components.py notices PACKAGE FILE      all of it in one text file
  components.py copyright CONTACT FILE    the DEB's copyright file, in Debian's machine-readable format
  components.py links MAP                 fails unless every object in pulley.exe's link map (ld -Map)
                                          belongs to a component the Windows packages list
  components.py sbom VERSION EPOCH FILE PACKAGE=ARTEFACT...
                                          an SPDX 2.3 JSON bill of materials of the artefacts

PACKAGE is linux (DEB and TGZ), windows (ZIP and MSI) or web (the site and pulley.html).
"""
import fnmatch
import hashlib
import json
import os
import re
import subprocess
import sys
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
LIST = os.path.join(HERE, "components.tsv")
PACKAGES = ("linux", "windows", "web")
OURS = "pulley"


def fail(message):
    sys.exit(f"components.py: {message}")


def read_list():
    components = []
    with open(LIST, encoding="utf-8") as rows:
        for number, line in enumerate(rows, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) != 7:
                fail(f"{LIST}:{number}: {len(fields)} fields, not 7")
            name, packages, licence, version, texts, links, origin = fields
            unknown = set(packages.split()) - set(PACKAGES)
            if unknown:
                fail(f"{LIST}:{number}: no package {' '.join(sorted(unknown))}")
            components.append({
                "name": name, "in": packages.split(), "licence": licence, "version": version,
                "texts": texts.split(), "links": [] if links == "-" else links.split(),
                "origin": origin})
    return components


def text_path(text):
    return os.path.join(ROOT, "LICENSE") if text == "LICENSE" else os.path.join(HERE, "licenses", text)


def carried_name(text):
    """The name a licence text has inside a package."""
    return f"{OURS}.txt" if text == "LICENSE" else text


def read_text(text):
    with open(text_path(text), encoding="utf-8") as file:
        return file.read()


def copyright_line():
    """Ours, as LICENSE states it: the one place it is written."""
    for line in read_text("LICENSE").splitlines():
        if line.startswith("Copyright"):
            return line
    fail("LICENSE has no Copyright line")


def carried(package, components):
    chosen = [c for c in components if package in c["in"]]
    if not chosen:
        fail(f"no component is carried by {package}")
    return chosen


def index(package, components, where):
    """Which component each licence file belongs to."""
    lines = [f"What this package of {OURS} contains, under which licences; each component's",
             f"licence texts are the files named, {where}.", ""]
    for component in carried(package, components):
        files = ", ".join(carried_name(t) for t in component["texts"])
        lines.append(f"{component['name']}: {component['licence']}\n  {files}")
    return "\n".join(lines) + "\n"


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)


def cmd_licence(name):
    component = next((c for c in read_list() if c["name"] == name), None)
    if component is None:
        fail(f"no component {name}")
    print(component["licence"])


def cmd_texts(package):
    for component in carried(package, read_list()):
        for text in component["texts"]:
            print(carried_name(text))


def cmd_licenses(package, folder):
    components = read_list()
    os.makedirs(folder, exist_ok=True)
    for component in carried(package, components):
        for text in component["texts"]:
            write(os.path.join(folder, carried_name(text)), read_text(text))
    write(os.path.join(folder, "README.txt"), index(package, components, "beside this one"))


def cmd_notices(package, path):
    components = read_list()
    parts = [index(package, components, "which follow, each under its name")]
    for component in carried(package, components):
        for text in component["texts"]:
            parts.append(f"{'=' * 78}\n{component['name']}: {carried_name(text)}\n{'=' * 78}\n\n"
                         + read_text(text))
    write(path, "\n".join(parts))


# Debian's short names where they differ from SPDX's.
DEBIAN_NAMES = {"MIT": "Expat"}


def cmd_copyright(contact, path):
    components = carried("linux", read_list())
    if [c["name"] for c in components] != [OURS]:
        # Each other component would need the files it covers named in a Files: field.
        fail("the DEB carries more than pulley: name its files in the copyright file")
    ours = components[0]
    licence = DEBIAN_NAMES.get(ours["licence"], ours["licence"])
    holder = re.sub(r"^Copyright (\(c\) )?", "", copyright_line())
    body = read_text("LICENSE").split(copyright_line(), 1)[1].strip("\n")
    indented = "\n".join(f" {line}" if line else " ." for line in body.splitlines())
    write(path, "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
          f"Upstream-Name: {OURS}\nUpstream-Contact: {contact}\n\n"
          f"Files: *\nCopyright: {holder}\nLicense: {licence}\n{indented}\n")


def objects_of_map(path):
    """The files a GNU ld map says went into the link: archive members and plain objects."""
    objects = set()
    with open(path, encoding="utf-8", errors="replace") as lines:
        in_members = False
        for line in lines:
            if line.startswith("Archive member included"):
                in_members = True
                continue
            if in_members:
                if line and not line[0].isspace() and "(" in line:
                    objects.add(os.path.normpath(line.split("(", 1)[0]))
                elif line.strip() and not line[0].isspace():
                    in_members = False
            if line.startswith("LOAD ") and re.search(r"\.(o|obj|res)$", line.strip()):
                objects.add(os.path.normpath(line[5:].strip()))
    return sorted(objects)


def cmd_links(map_path):
    components = carried("windows", read_list())
    objects = objects_of_map(map_path)
    if not objects:
        fail(f"{map_path} names no objects")
    owners = {}
    for path in objects:
        owner = next((c["name"] for c in components
                      if any(fnmatch.fnmatchcase(path, glob) for glob in c["links"])), None)
        if owner is None:
            fail(f"{path}, linked into pulley.exe, belongs to no component of the Windows packages")
        owners.setdefault(owner, 0)
        owners[owner] += 1
    for owner, count in sorted(owners.items()):
        print(f"{count:5d} objects of {owner}")


def debian_versions():
    """For each installed source package, its version and that of the packages built from it
    (which says more: gcc-mingw-w64 25.2 is GCC 12.2.0)."""
    output = subprocess.run(["dpkg-query", "-W", "-f", "${source:Package}\t${source:Version}\t${Version}\n"],
                            check=True, capture_output=True, text=True).stdout
    versions = {}
    for line in sorted(output.splitlines()):
        fields = line.split("\t")
        if len(fields) == 3:
            versions.setdefault(fields[0], (fields[1], fields[2]))
    return versions


def spdx_id(kind, name):
    return f"SPDXRef-{kind}-" + re.sub(r"[^A-Za-z0-9.]+", "-", name).strip("-")


def cmd_sbom(version, epoch, path, artefacts):
    components = read_list()
    installed = debian_versions()
    created = time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(int(epoch)))
    packages, relationships, files = [], [], []
    for component in components:
        source = component["version"]
        if source == OURS:
            component_version, refs = version, []
        else:
            if source not in installed:
                fail(f"no package built from Debian's {source} is installed, so its version is unknown")
            source_version, component_version = installed[source]
            refs = [{"referenceCategory": "PACKAGE-MANAGER", "referenceType": "purl",
                     "referenceLocator": f"pkg:deb/debian/{source}@{source_version}?arch=source"}]
        component["id"] = spdx_id("Component", component["name"])
        packages.append({
            "SPDXID": component["id"], "name": component["name"], "versionInfo": component_version,
            "supplier": "Organization: Pulley developers" if source == OURS else "NOASSERTION",
            "downloadLocation": "NOASSERTION", "filesAnalyzed": False,
            "licenseConcluded": component["licence"], "licenseDeclared": component["licence"],
            "copyrightText": copyright_line() if source == OURS else "NOASSERTION",
            "comment": f"Licence texts from {component['origin']}.",
            **({"externalRefs": refs} if refs else {})})
    for argument in artefacts:
        package, _, artefact = argument.partition("=")
        if package not in PACKAGES or not os.path.isfile(artefact):
            fail(f"{argument}: not PACKAGE=FILE with PACKAGE one of {', '.join(PACKAGES)}")
        with open(artefact, "rb") as file:
            digest = hashlib.sha256(file.read()).hexdigest()
        name = os.path.basename(artefact)
        files.append(f"{digest}  {name}")
        contained = carried(package, components)
        artefact_id = spdx_id("Artefact", name)
        packages.append({
            "SPDXID": artefact_id, "name": name, "packageFileName": name, "versionInfo": version,
            "supplier": "Organization: Pulley developers", "downloadLocation": "NOASSERTION",
            "filesAnalyzed": False, "checksums": [{"algorithm": "SHA256", "checksumValue": digest}],
            "licenseConcluded": " AND ".join(f"({c['licence']})" for c in contained),
            "licenseDeclared": components[0]["licence"], "copyrightText": copyright_line(),
            "primaryPackagePurpose": "INSTALL" if package != "web" else "APPLICATION"})
        relationships.append({"spdxElementId": "SPDXRef-DOCUMENT",
                              "relationshipType": "DESCRIBES", "relatedSpdxElement": artefact_id})
        relationships += [{"spdxElementId": artefact_id, "relationshipType": "CONTAINS",
                           "relatedSpdxElement": c["id"]} for c in contained]
    if not files:
        fail("no artefacts given")
    # Each licence of our own naming, with the text of the first component that names it.
    extracted = {}
    for component in components:
        for ref in re.findall(r"LicenseRef-[A-Za-z0-9.-]+", component["licence"]):
            extracted.setdefault(ref, {
                "licenseId": ref, "name": ref[len("LicenseRef-"):],
                "extractedText": "".join(read_text(t) for t in component["texts"])})
    # Unique for every set of artefacts, and the same for the same ones.
    namespace = uuid.uuid5(uuid.NAMESPACE_URL, "\n".join(sorted(files)))
    document = {
        "spdxVersion": "SPDX-2.3", "dataLicense": "CC0-1.0", "SPDXID": "SPDXRef-DOCUMENT",
        "name": f"{OURS}-{version}",
        "documentNamespace": f"https://spdx.org/spdxdocs/{OURS}-{version}-{namespace}",
        "creationInfo": {"created": created,
                         "creators": ["Organization: Pulley developers",
                                      "Tool: pulley's packaging/components.py"]},
        "packages": packages, "relationships": relationships,
        "hasExtractedLicensingInfos": [extracted[ref] for ref in sorted(extracted)]}
    write(path, json.dumps(document, indent=2, ensure_ascii=False) + "\n")


def main(argv):
    commands = {"licence": (cmd_licence, 1), "texts": (cmd_texts, 1), "licenses": (cmd_licenses, 2),
                "notices": (cmd_notices, 2), "copyright": (cmd_copyright, 2),
                "links": (cmd_links, 1)}
    if len(argv) >= 2 and argv[1] in commands and len(argv) == 2 + commands[argv[1]][1]:
        command, _ = commands[argv[1]]
        if argv[1] in ("texts", "licenses", "notices") and argv[2] not in PACKAGES:
            fail(f"no package {argv[2]}: one of {', '.join(PACKAGES)}")
        command(*argv[2:])
    elif len(argv) >= 6 and argv[1] == "sbom":
        cmd_sbom(argv[2], argv[3], argv[4], argv[5:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
