# The survey of the summary's peer test, and the comparison of the two summaries.
# usage: Rscript survey-peer.R generate DIR
#          writes DIR/design.csv and DIR/simple.csv (the batch's input, with and without the
#          design's columns) and DIR/peer.csv (the peer's input)
#        Rscript survey-peer.R compare OURS.csv PEER.csv
#          compares every cell; prints the cells compared and the largest difference, and fails
#          beyond 0.01
args <- commandArgs(TRUE)

generate <- function(dir) {
  set.seed(20240611)
  # Strata of clusters; the last stratum has a single cluster. Weights differ by cluster.
  strata <- c(rep(1, 6), rep(2, 5), rep(3, 7), rep(4, 4), 5)
  clusters <- data.frame(stratum = strata, cluster = seq_along(strata) + 100,
                         sw = round(runif(length(strata), 0.4, 3.5), 3))
  per <- sample(25:60, nrow(clusters), replace = TRUE)
  d <- clusters[rep(seq_len(nrow(clusters)), per), ]
  n <- nrow(d)
  # Children 0-59 months and some older; WHO's tables switch from length to height at 731 days.
  d$age <- sample(0:2100, n, replace = TRUE)
  d$age[d$age %in% c(730, 731)] <- 732
  d$sex <- sample(1:2, n, replace = TRUE)
  months <- d$age / 30.4375
  median_length <- ifelse(months < 24, 50 + 25 * sqrt(months / 24) * 1.0, 87 + (months - 24) * 0.62)
  # A shift by cluster, so the clusters differ, and a few extreme children.
  shift <- rnorm(nrow(clusters), -0.6, 0.5)[match(d$cluster, clusters$cluster)]
  d$lenhei <- round(median_length * (1 + 0.037 * (rnorm(n) + shift)), 1)
  bmi <- 16 * (1 + 0.09 * (rnorm(n) + 0.5 * shift))
  d$weight <- round(bmi * (d$lenhei / 100)^2, 2)
  extreme <- sample(n, 30)
  d$weight[extreme] <- round(d$weight[extreme] * runif(30, 0.5, 1.8), 2)
  d$lenhei[sample(n, 40)] <- NA
  d$weight[sample(n, 40)] <- NA
  d$measure <- ifelse(d$age < 731, "L", "H")
  d <- d[sample(n), ]  # the clusters' children scattered over the file

  measured <- as.Date("2023-06-01")
  born <- measured - d$age
  day <- function(x) format(x, "%d.%m.%Y")
  num <- function(x) ifelse(is.na(x), "", format(x, trim = TRUE))
  batch <- paste(seq_len(n), paste0("D", seq_len(n)), d$sex, day(born), day(rep(measured, n)),
                 num(d$lenhei), num(d$weight), "", "", "", "", sep = ";")
  header <- "Ident;Jmeno;Sex;Datnar;Datmer;Vyska;Hmot;OHL;OP;OBR;OBK"
  writeLines(c(header, batch), file.path(dir, "simple.csv"))
  writeLines(c(paste0(header, ";Váha;Klastr;Vrstva"),
               paste(batch, d$sw, paste0("k", d$cluster), paste0("v", d$stratum), sep = ";")),
             file.path(dir, "design.csv"), useBytes = TRUE)
  write.csv(data.frame(sex = d$sex, age_days = d$age, weight = d$weight, lenhei = d$lenhei,
                       measure = d$measure, sw = d$sw, cluster = d$cluster, strata = d$stratum),
            file.path(dir, "peer.csv"), row.names = FALSE, na = "")
}

compare <- function(ours_file, peer_file) {
  ours <- read.csv(ours_file, sep = ";", colClasses = "character", encoding = "UTF-8", check.names = FALSE)
  peer <- read.csv(peer_file, colClasses = "character", check.names = FALSE)
  number <- function(x) suppressWarnings(as.numeric(sub(",", ".", x, fixed = TRUE)))
  key <- paste(ours[[1]], ours[[2]], ours[[3]], sep = "|")
  group_name <- function(g) {
    age <- sub("^0", "", sub("^([0-9]+)-0?([0-9]+) mo.*$", "\\1-\\2 m", sub("^.*: ", "", g)))
    sex <- ifelse(grepl("Female", g), "dívky", "chlapci")
    ifelse(g == "All", "vše",
           ifelse(grepl("^Age group", g), age,
                  ifelse(grepl("^Sex", g), sex, paste(sex, sub("\\.(Fe)?[mM]ale$", "", age)))))
  }
  indices <- c(HA = "výška/věk", WA = "hmotnost/věk", WH = "hmotnost/výška", BMI = "BMI/věk")
  limits <- c("_3" = "< -3", "_2" = "< -2", "_1" = "< -1", "1" = "> +1", "2" = "> +2", "3" = "> +3")
  columns <- c("_r" = 6, "_se" = 7, "_ll" = 8, "_ul" = 9)
  compared <- 0
  largest <- 0
  failures <- character()
  check <- function(group, k, column, peer_value) {
    row <- match(k, key)
    if (is.na(row)) {
      failures <<- c(failures, paste("missing row", k))
      return()
    }
    mine <- number(ours[row, column])
    theirs <- number(peer_value)
    compared <<- compared + 1
    if (is.na(mine) && is.na(theirs)) return()
    difference <- if (is.na(mine) || is.na(theirs)) Inf else abs(mine - theirs)
    largest <<- max(largest, difference)
    if (difference > 0.01)
      failures <<- c(failures, sprintf("%s [%s]: %s, peer %s", k, names(ours)[column], ours[row, column], peer_value))
  }
  for (r in seq_len(nrow(peer))) {
    g <- group_name(peer$Group[r])
    for (p in names(indices)) {
      counts <- paste0(if (p == "BMI") "BMIZ" else paste0(p, "Z"), c("_unwpop", "_pop"))
      for (l in names(limits)) {
        k <- paste(g, indices[[p]], limits[[l]], sep = "|")
        check(g, k, 4, peer[r, counts[1]])
        check(g, k, 5, peer[r, counts[2]])
        for (s in names(columns)) check(g, k, columns[[s]], peer[r, paste0(p, l, s)])
      }
      k <- paste(g, indices[[p]], "průměr", sep = "|")
      for (s in names(columns)) check(g, k, columns[[s]], peer[r, paste0(p, s)])
      check(g, paste(g, indices[[p]], "SD", sep = "|"), 6, peer[r, paste0(p, "_stdev")])
    }
    combined <- c(HA_2_WH_2 = "výška/věk < -2 a hmotnost/výška < -2", HA_2_WH2 = "výška/věk < -2 a hmotnost/výška > +2")
    for (p in names(combined)) {
      k <- paste(g, combined[[p]], "obojí", sep = "|")
      check(g, k, 4, peer[r, "HA_2_WH_2_unwpop"])
      check(g, k, 5, peer[r, "HA_2_WH_2_pop"])
      for (s in names(columns)) check(g, k, columns[[s]], peer[r, paste0(p, s)])
    }
  }
  cat(sprintf("cells compared: %d, largest difference: %.6f\n", compared, largest))
  if (length(failures) > 0) {
    cat(head(failures, 40), sep = "\n")
    cat(sprintf("%d cells differ by more than 0.01\n", length(failures)))
    quit(status = 1)
  }
}

if (args[1] == "generate") generate(args[2]) else compare(args[2], args[3])
