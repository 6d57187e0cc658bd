// Makes mirzel.html: the page with its script (the engine, CodeMirror and
// the page's own code, bundled by esbuild), its styles and the licences of
// what it bundles, in one file.
// node build_page.mjs ENGINE.mjs NODE_MODULES OUT.html LICENSES.txt
import {readFileSync, writeFileSync, existsSync, readdirSync} from "node:fs";
import {dirname, join} from "node:path";
import {fileURLToPath} from "node:url";
import {createRequire} from "node:module";

const [engine, nodeModules, out, licensesOut] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const esbuild = createRequire(join(nodeModules, "x.js"))("esbuild");

const bundle = await esbuild.build({
  entryPoints: [join(here, "src", "page.js")],
  bundle: true,
  write: false,
  format: "esm",
  target: "es2022",
  minify: true,
  legalComments: "none",
  alias: {"mirzel-engine": engine},
  nodePaths: [nodeModules],
  metafile: true,
});

// The licence of each package that went into the bundle.
const packages = new Set();
for (const input of Object.keys(bundle.metafile.inputs)) {
  const m = input.match(/node_modules\/((?:@[^/]+\/)?[^/]+)\//);
  if (m) packages.add(m[1]);
}
let licenses = "The page bundles these packages from npm, each under its licence:\n";
for (const name of [...packages].sort()) {
  const dir = join(nodeModules, name);
  const version = JSON.parse(readFileSync(join(dir, "package.json"), "utf8")).version;
  const file = readdirSync(dir).find((f) => /^(license|licence)/i.test(f));
  licenses += `\n==== ${name} ${version} ====\n` + (file ? readFileSync(join(dir, file), "utf8") : "(no licence file)\n");
}

const script = bundle.outputFiles[0].text.replace(/<\/(script)/gi, "<\\/$1");
const page = readFileSync(join(here, "src", "page.html"), "utf8")
  .replace("@MIRZEL_STYLE@", () => readFileSync(join(here, "src", "page.css"), "utf8"))
  .replace("@MIRZEL_SCRIPT@", () => script)
  .replace("@MIRZEL_LICENSES@", () => licenses.replace(/--/g, "- -"));
writeFileSync(out, page);
writeFileSync(licensesOut, licenses);
